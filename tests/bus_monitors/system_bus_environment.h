// One private system bus for the whole test program: the services' client libraries use the
// process's shared system-bus connection, which is made once, for the bus that
// DBUS_SYSTEM_BUS_ADDRESS names at that time.
#pragma once

#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "glib_owners.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace bus_monitors {

class SystemBusEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

    // The bus's address, for the fakes.
    static const std::string &address();
    // The bus's service folder, empty at start: an activation file written there (then
    // reload_config()) makes a service startable by the bus.
    static const std::filesystem::path &service_dir();
    // Has the bus read its configuration and service folder again before answering.
    static bool reload_config();

  private:
    std::unique_ptr<sim::TempDir> policies_;
    std::unique_ptr<sim::TempDir> services_;
    std::unique_ptr<sim::PrivateBus> bus_;
    // Held for the whole program, so that every test meets the same connection, and kept from
    // ending the process when the bus goes at the end.
    kesa::ObjectOwner<GDBusConnection> shared_connection_;
};

} // namespace bus_monitors
