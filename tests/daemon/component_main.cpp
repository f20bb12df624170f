// Component tests run in-process under umockdev's preload, with one settings bus for all.
#include <gtest/gtest.h>

#include <memory>

#include "component_rig.h"
#include "devices/testbed.h"

int main(int argc, char **argv) {
    sim::Testbed::reexec_under_umockdev(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    /* The test framework takes ownership of the environment. */
    testing::AddGlobalTestEnvironment(std::make_unique<component::SettingsEnvironment>().release());
    return RUN_ALL_TESTS();
}
