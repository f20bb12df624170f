/*
 * Starts one private system bus with temporary policy and service folders, points
 * DBUS_SYSTEM_BUS_ADDRESS at it, and opens the process's shared system-bus connection to it, held
 * until TearDown. The static accessors answer from file-scope copies, so tests reach the bus
 * without the environment object.
 */
#include "system_bus_environment.h"

#include "base/bus_call.h"
#include "base/bus_config.h"

#include <stdexcept>

namespace bus_monitors {

namespace {

// Set in SetUp; the accessors answer from these, and shared is null after TearDown.
std::string bus_address;
std::filesystem::path services_path;
GDBusConnection *shared = nullptr;

} // namespace

void SystemBusEnvironment::SetUp() {
    policies_ = std::make_unique<sim::TempDir>();
    services_ = std::make_unique<sim::TempDir>();
    services_path = services_->path();
    bus_ = sim::PrivateBus::system(policies_->path(), "  <servicedir>" +
                                                          sim::xml_escaped(services_path.string()) +
                                                          "</servicedir>");
    bus_address = bus_->address();
    // Set before g_bus_get_sync, so the process's shared system-bus connection is made for this
    // bus.
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_address.c_str(), TRUE);
    kesa::ErrorSlot error;
    shared_connection_.reset(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
    if (!shared_connection_) {
        throw std::runtime_error("no connection to the test's system bus: " +
                                 kesa::error_text(error.get()));
    }
    g_dbus_connection_set_exit_on_close(shared_connection_.get(), FALSE);
    shared = shared_connection_.get();
}

void SystemBusEnvironment::TearDown() {
    shared = nullptr;
    shared_connection_.reset();
    bus_.reset();
    services_.reset();
    policies_.reset();
}

const std::string &SystemBusEnvironment::address() {
    return bus_address;
}

const std::filesystem::path &SystemBusEnvironment::service_dir() {
    return services_path;
}

bool SystemBusEnvironment::reload_config() {
    const sim::CallReply reply = sim::call_and_wait(
        shared,
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig"},
        nullptr);
    // A failed reload is also recorded as a test failure, besides the false result.
    if (!reply.ok()) {
        ADD_FAILURE() << "the test's system bus did not reload its configuration: " << reply.error;
    }
    return reply.ok();
}

} // namespace bus_monitors
