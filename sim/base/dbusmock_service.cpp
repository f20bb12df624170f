/*
 * Runs python-dbusmock with a template as a child process on the private system bus and drives it
 * through its org.freedesktop.DBus.Mock interface. start() launches the process and waits until
 * the bus name is owned and a GetCalls call is answered; stop() terminates it and waits until the
 * bus has dropped the name. A client connection is opened on first use and kept until destruction,
 * serving both name checks and mock calls.
 */
#include "base/dbusmock_service.h"

#include "base/environment.h"
#include "base/wait_until.h"

#include <chrono>
#include <cstdio>

namespace sim {
namespace {

using namespace std::chrono_literals;

// The system's interpreter, for which Debian installs python3-dbusmock: another python3
// earlier in PATH would not find the module.
constexpr const char *kPython = "/usr/bin/python3";
constexpr const char *kMockInterface = "org.freedesktop.DBus.Mock";
constexpr auto kStartDeadline = 20s;
constexpr auto kStopDeadline = 10s;

} // namespace

DbusmockService::DbusmockService(std::string bus_address, std::string template_name,
                                 std::string bus_name, std::string main_path)
    : bus_address_(std::move(bus_address)), template_name_(std::move(template_name)),
      bus_name_(std::move(bus_name)), main_path_(std::move(main_path)) {}

// stop() runs first, so it can still poll the bus over connection_; errors from closing the
// connection are ignored.
DbusmockService::~DbusmockService() {
    stop();
    if (connection_) {
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }
}

// Opened on first use and cached; open_bus_connection throws std::runtime_error when the bus is
// unreachable, and that propagates to the caller.
GDBusConnection *DbusmockService::connection() {
    if (!connection_) {
        connection_ = open_bus_connection(bus_address_);
    }
    return connection_.get();
}

// A failed NameHasOwner call counts as not owned, so polling treats a missing answer like an
// absent name.
bool DbusmockService::name_owned() {
    const CallReply reply = call_and_wait(
        connection(),
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner"},
        g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(b)"), 5s);
    gboolean owned = FALSE;
    if (reply.ok()) {
        g_variant_get(reply.value.get(), "(b)", &owned);
    }
    return owned != FALSE;
}

bool DbusmockService::running() {
    return mock_ && mock_->running();
}

// The mock owns its name before it loads the template, but answers no call before the
// template is loaded: a call answered means the service is complete.
bool DbusmockService::start() {
    if (running()) {
        return true;
    }
    Environment environment = server_environment();
    // With --system, dbusmock connects to the address in DBUS_SYSTEM_BUS_ADDRESS, so it lands on
    // this private bus and not the host's.
    environment["DBUS_SYSTEM_BUS_ADDRESS"] = bus_address_;
    mock_ = std::make_unique<Process>(ProcessSpec{
        .argv = {kPython, "-m", "dbusmock", "--system", "--template", template_name_},
        .environment = environment,
        .log_dir = folder_.path(),
        .log_name = "dbusmock",
        .working_dir = {},
    });
    // The wait also stops when the process exits; the trailing running() check tells such an exit
    // apart from a name that became owned.
    const bool owned =
        wait_until([&] { return !mock_->running() || name_owned(); }, kStartDeadline) &&
        mock_->running();
    // On failure the process's standard error is printed and the Process is dropped, so running()
    // is false afterwards.
    if (!owned || !call("GetCalls", nullptr).ok()) {
        std::fprintf(stderr, "sim: %s did not come up; its standard error:\n%s\n",
                     bus_name_.c_str(), mock_->stderr_text().c_str());
        mock_.reset();
        return false;
    }
    return true;
}

void DbusmockService::stop() {
    if (!mock_) {
        return;
    }
    mock_->terminate();
    mock_.reset();
    // The process ending and the bus dropping its name do not happen at the same moment, so the
    // name is polled until released.
    if (!wait_until([&] { return !name_owned(); }, kStopDeadline)) {
        std::fprintf(stderr, "sim: %s is still owned on the bus after its mock ended\n",
                     bus_name_.c_str());
    }
}

CallReply DbusmockService::call(const char *method, GVariant *arguments,
                                const std::string &object_path) {
    // An empty object_path selects main_path_; a failure prints both the D-Bus error name and the
    // message.
    const std::string path = object_path.empty() ? main_path_ : object_path;
    CallReply reply =
        call_and_wait(connection(), {bus_name_.c_str(), path.c_str(), kMockInterface, method},
                      arguments, nullptr, 10s);
    if (!reply.ok()) {
        std::fprintf(stderr, "sim: %s %s.%s failed: %s %s\n", bus_name_.c_str(), path.c_str(),
                     method, reply.error_name.c_str(), reply.error.c_str());
    }
    return reply;
}

} // namespace sim
