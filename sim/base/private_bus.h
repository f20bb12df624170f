// A dbus-daemon of the test's own: the simulated handset's system bus or a session bus.
#pragma once

#include "glib_owners.h"
#include "base/process.h"
#include "base/temp_dir.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sim {

// Runs `dbus-daemon --nofork --print-address=1` with a configuration written into a folder of
// its own; the address is the first line the daemon prints. The factories throw
// std::runtime_error (with the daemon's standard error) when the bus does not come up.
class PrivateBus {
  public:
    // Names on which the simulation's policy lets root own and receive calls: the platform
    // services the fakes stand in for (the handset's, then those of a current distribution),
    // and "com.kavri.Test" for tests.
    static constexpr const char *kPlatformNames[] = {"org.freedesktop.Hal",
                                                     "com.kavri.vorn",
                                                     "com.kavri.gale",
                                                     "com.kavri.SystemInfo",
                                                     "org.freedesktop.ohm",
                                                     "org.freedesktop.UPower",
                                                     "org.freedesktop.ModemManager1",
                                                     "org.freedesktop.PolicyKit1",
                                                     "com.kavri.Test"};

    // A bus with the handset's system-bus defaults: every user may connect, owning names and
    // method calls are denied unless a policy allows them, signals and requested replies pass,
    // everyone may talk to the bus daemon. Its socket lies in a folder of mode 0755 and is made
    // mode 0777, so processes of other users (e.g. nobody) can connect. The policy files
    // ("*.conf") in `policy_dir` are included, then the simulation's platform policy (see
    // kPlatformNames), then `extra_config_xml`, inserted verbatim inside <busconfig>.
    static std::unique_ptr<PrivateBus> system(const std::filesystem::path &policy_dir,
                                              const std::string &extra_config_xml = {});

    // A session bus that lets everything through and activates services from the standard
    // session service folders (gconfd-2 on first use). The daemon, and so every service it
    // activates, runs with HOME=`home_dir` and DBUS_SESSION_BUS_ADDRESS naming this bus.
    static std::unique_ptr<PrivateBus> session(const std::filesystem::path &home_dir);

    // Session bus: ends gconfd-2 (found through the bus) first. Then ends the bus daemon and
    // removes the bus folder.
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The address clients use, e.g. for DBUS_SYSTEM_BUS_ADDRESS.
    const std::string &address() const { return address_; }
    // The folder holding the bus socket.
    const std::filesystem::path &socket_dir() const { return socket_dir_; }
    // HOME of a session bus; empty for a system bus.
    const std::filesystem::path &home_dir() const { return home_dir_; }

    // A client connection of this process (connected on first use, owned by the bus object).
    // Throws std::runtime_error when it cannot connect.
    GDBusConnection *connection();

    // The bus daemon's process, e.g. for its standard error.
    Process &daemon() { return *daemon_; }

    // Session bus: ends the gconfd-2 that the bus activated (SIGTERM, so it saves what it
    // holds) and waits until its name has left the bus. Its next client activates a new one.
    void stop_gconf_daemon();
    // Session bus: has the bus activate gconfd-2 now; answers whether it owns its name.
    bool start_gconf_daemon();

    struct Private;
    PrivateBus(const Private &, bool session_bus, std::filesystem::path home_dir);

  private:
    void start(const std::string &config, const Environment &environment);

    bool session_bus_;
    std::filesystem::path home_dir_;
    TempDir folder_;
    std::filesystem::path socket_dir_;
    std::string address_;
    std::unique_ptr<Process> daemon_;
    kesa::ObjectOwner<GDBusConnection> connection_;
};

} // namespace sim
