// Environments for child processes.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Variable name to value.
using Environment = std::map<std::string, std::string>;

// The environment of this process.
Environment current_environment();

// The environment of this process without the variables named in `names`.
Environment current_environment_without(std::initializer_list<std::string_view> names);

// The environment for a server of the simulation (bus daemon, audio server, tools): this
// process's environment without the device-emulation preload (LD_PRELOAD, UMOCKDEV_DIR) and
// without the bus addresses (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS), which the
// caller sets where a server needs them.
Environment server_environment();

// "NAME=value" strings, as exec expects them.
std::vector<std::string> to_envp(const Environment &environment);

} // namespace sim
