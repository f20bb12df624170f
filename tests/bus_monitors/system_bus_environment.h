// One private system bus for the whole test program: the services' client libraries use the
// process's shared system-bus connection, which is made once, for the bus that
// DBUS_SYSTEM_BUS_ADDRESS names at that time.
#pragma once

#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "glib_owners.h"

#include <gtest/gtest.h>

#include <memory>

namespace bus_monitors {

class SystemBusEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

    // The bus's address, for the fakes.
    static const std::string &address();

  private:
    std::unique_ptr<sim::TempDir> policies_;
    std::unique_ptr<sim::PrivateBus> bus_;
    // Held for the whole program, so that every test meets the same connection, and kept from
    // ending the process when the bus goes at the end.
    kesa::ObjectOwner<GDBusConnection> shared_connection_;
};

} // namespace bus_monitors
