// GoogleTest main for tests that run in-process under umockdev: the test binary re-executes
// itself under umockdev-wrapper first, so that its own opens of /sys and /dev reach the testbed.
#include "testbed.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    sim::Testbed::reexec_under_umockdev(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
