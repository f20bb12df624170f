// The monitors of the services on the system bus, in process, against stand-ins of the
// services on one private system bus.
#include <gtest/gtest.h>

#include <memory>

#include "system_bus_environment.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    /* The test framework takes ownership of the environment. */
    testing::AddGlobalTestEnvironment(
        std::make_unique<bus_monitors::SystemBusEnvironment>().release());
    return RUN_ALL_TESTS();
}
