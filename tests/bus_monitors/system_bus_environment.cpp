#include "system_bus_environment.h"

#include <stdexcept>

namespace bus_monitors {

namespace {

std::string bus_address;

} // namespace

void SystemBusEnvironment::SetUp() {
    policies_ = std::make_unique<sim::TempDir>();
    bus_ = sim::PrivateBus::system(policies_->path());
    bus_address = bus_->address();
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_address.c_str(), TRUE);
    kesa::ErrorSlot error;
    shared_connection_.reset(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
    if (!shared_connection_) {
        throw std::runtime_error("no connection to the test's system bus: " +
                                 kesa::error_text(error.get()));
    }
    g_dbus_connection_set_exit_on_close(shared_connection_.get(), FALSE);
}

void SystemBusEnvironment::TearDown() {
    shared_connection_.reset();
    bus_.reset();
    policies_.reset();
}

const std::string &SystemBusEnvironment::address() {
    return bus_address;
}

} // namespace bus_monitors
