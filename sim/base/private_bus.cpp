/*
 * Starts a dbus-daemon per bus with a generated configuration, reads its address from the daemon's
 * first output line, and keeps one lazily opened client connection. The system() and session()
 * factories differ in configuration, file modes and environment, then share start(). On a session
 * bus the destructor and the gconf helpers find gconfd-2 through the name it owns on the bus, so
 * they need the bus daemon still running.
 */
#include "base/private_bus.h"

#include "base/activated_process.h"
#include "base/bus_call.h"
#include "base/bus_config.h"
#include "base/text_file.h"
#include "base/wait_until.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sim {

// Defined only in this file, so no other code can create the tag the public constructor requires;
// only the factories below can build a bus.
struct PrivateBus::Private {};

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(10);
constexpr const char *kGconfServiceName = "org.gnome.GConf";
constexpr const char *kGconfProgram = "gconfd-2";

void set_mode(const std::filesystem::path &path, mode_t mode) {
    if (chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot change the mode of " + path.string() + ": " +
                                 std::strerror(errno));
    }
}

// Answers empty until a whole line has been printed, so a half-written address is never taken:
// "unix:path=/s,guid=1" without its newline gives "".
std::string first_line(const std::string &text) {
    const auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

} // namespace

// socket_dir_ is declared after folder_, so the folder already exists when the socket path is
// formed from it.
PrivateBus::PrivateBus(const Private &, bool session_bus, std::filesystem::path home_dir)
    : session_bus_(session_bus), home_dir_(std::move(home_dir)),
      socket_dir_(folder_.path() / "socket") {
    std::filesystem::create_directory(socket_dir_);
}

std::unique_ptr<PrivateBus> PrivateBus::system(const std::filesystem::path &policy_dir,
                                               const std::string &extra_config_xml) {
    auto bus = std::make_unique<PrivateBus>(Private{}, false, std::filesystem::path());
    // Mode 0755 on both folders lets other users reach the socket; the socket only exists once the
    // daemon has started, so its 0777 mode is set after start().
    set_mode(bus->folder_.path(), 0755);
    set_mode(bus->socket_dir_, 0755);
    const auto platform_policy = bus->folder_.path() / "kesa-sim-platform.conf";
    write_text_file(platform_policy, platform_policy_config());
    const auto socket = bus->socket_dir_ / "system_bus_socket";
    bus->start(system_bus_config(socket, policy_dir, platform_policy, extra_config_xml),
               server_environment());
    set_mode(socket, 0777);
    return bus;
}

std::unique_ptr<PrivateBus> PrivateBus::session(const std::filesystem::path &home_dir) {
    auto bus = std::make_unique<PrivateBus>(Private{}, true, home_dir);
    const auto socket = bus->socket_dir_ / "session_bus_socket";
    Environment environment = server_environment();
    environment["HOME"] = home_dir.string();
    // The daemon passes this environment on to the services it activates, so gconfd-2 sees this
    // HOME and this bus.
    environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket.string();
    bus->start(session_bus_config(socket), environment);
    return bus;
}

void PrivateBus::start(const std::string &config, const Environment &environment) {
    const auto config_file = folder_.path() / "bus.conf";
    write_text_file(config_file, config);
    daemon_ = std::make_unique<Process>(ProcessSpec{
        .argv = {"dbus-daemon", "--config-file=" + config_file.string(), "--nofork",
                 "--print-address=1"},
        .environment = environment,
        .log_dir = folder_.path(),
        .log_name = "dbus-daemon",
        .working_dir = {},
    });
    // Waiting also stops when the daemon exits, so a failing configuration is reported at once
    // instead of after the deadline.
    const bool printed = wait_until(
        [this] { return !first_line(daemon_->stdout_text()).empty() || !daemon_->running(); },
        kStartDeadline);
    address_ = first_line(daemon_->stdout_text());
    // printed is also true when the daemon ended without an address; the message then says "and
    // ended" rather than "in time".
    if (!printed || address_.empty()) {
        throw std::runtime_error("dbus-daemon printed no address" +
                                 std::string(printed ? " and ended" : " in time") +
                                 "; its standard error:\n" + daemon_->stderr_text());
    }
}

GDBusConnection *PrivateBus::connection() {
    if (!connection_) {
        connection_ = open_bus_connection(address_);
    }
    return connection_.get();
}

void PrivateBus::stop_gconf_daemon() {
    // Without a running bus daemon there is no name owner to ask, so there is nothing to end.
    if (!daemon_ || !daemon_->running()) {
        return;
    }
    try {
        if (const auto pid = name_owner_pid(connection(), kGconfServiceName)) {
            end_activated_process(*pid, {kGconfProgram});
            wait_until([this] { return !name_owner_pid(connection(), kGconfServiceName); },
                       std::chrono::seconds(5));
        }
    } catch (const std::exception &failure) {
        // Failures are only printed, because this runs from the destructor, which must not throw.
        std::fprintf(stderr, "sim: cannot look for %s: %s\n", kGconfProgram, failure.what());
    }
}

bool PrivateBus::start_gconf_daemon() {
    const CallReply reply = call_and_wait(connection(),
                                          {"org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "StartServiceByName"},
                                          g_variant_new("(su)", kGconfServiceName, 0u),
                                          G_VARIANT_TYPE("(u)"), std::chrono::seconds(20));
    if (!reply.ok()) {
        std::fprintf(stderr, "sim: the bus did not start %s: %s\n", kGconfProgram,
                     reply.error.c_str());
    }
    // A successful reply is not enough: the name must also have an owner with a pid.
    return reply.ok() && name_owner_pid(connection(), kGconfServiceName).has_value();
}

// gconfd-2 is found through the bus, so it is stopped before the connection is closed and the bus
// daemon ended; the folder goes last, when members are destroyed.
PrivateBus::~PrivateBus() {
    if (session_bus_) {
        stop_gconf_daemon();
    }
    if (connection_) {
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        connection_.reset();
    }
    daemon_.reset();
}

} // namespace sim
