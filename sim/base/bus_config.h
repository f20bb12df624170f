// Configuration files for the private bus daemons.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

// A system bus with the handset's defaults, listening on `socket_path`, including the "*.conf"
// files of `policy_dir`, then the file `platform_policy`, then `extra_xml` verbatim.
std::string system_bus_config(const std::filesystem::path &socket_path,
                              const std::filesystem::path &policy_dir,
                              const std::filesystem::path &platform_policy,
                              const std::string &extra_xml);

// The policy that lets root own the platform services' names and be called on them.
std::string platform_policy_config();

// The text with &, <, > and " written as XML entities, for a value inside the configuration.
std::string xml_escaped(const std::string &text);

// A session bus listening on `socket_path` that allows everything and activates services from
// the standard session service folders.
std::string session_bus_config(const std::filesystem::path &socket_path);

} // namespace sim
