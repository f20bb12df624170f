#include "testbed.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

TEST(Testbed, PointsUmockdevAtItsFolderAndRemovesItAfterwards) {
    ASSERT_TRUE(sim::Testbed::preload_active());
    std::string root;
    {
        sim::Testbed testbed;
        root = testbed.root();
        ASSERT_NE(std::getenv("UMOCKDEV_DIR"), nullptr);
        EXPECT_EQ(std::getenv("UMOCKDEV_DIR"), root);
        EXPECT_TRUE(exists(root + "/sys"));
        EXPECT_EQ(testbed.real_path("/sys/bus"), root + "/sys/bus");
    }
    EXPECT_FALSE(exists(root));
    EXPECT_EQ(std::getenv("UMOCKDEV_DIR"), nullptr);
}

// With umockdev's default ioctl socket in place, the 50th failed open of a /dev path aborts
// the process (alsa-lib's card scan makes 32 of them).
TEST(Testbed, SurvivesManyFailedOpensOfMissingNodes) {
    sim::Testbed testbed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Fd node("/dev/radio7", O_RDONLY);
        ASSERT_FALSE(node.valid());
    }
}

} // namespace
