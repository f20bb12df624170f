/*
 * For each chip kind, builds a Handset whose radio node is /dev/radio1. It then checks whether the
 * chip's attribute folder exists at the testbed's real path, and what VIDIOC_QUERYCAP on the node
 * answers. The request is then expected to be recorded exactly once, by the modulator for the V4L2
 * chip and by the handset radio otherwise.
 */
#include "handset.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

struct ChipCase {
    const char *name;
    sim::Chip chip;
    bool attribute_folder;
    // The radio node's answer to VIDIOC_QUERYCAP: the handset's node knows no V4L2 requests.
    int querycap_errno;
};

// Lets GoogleTest print the case by its name rather than as raw bytes.
void PrintTo(const ChipCase &row, std::ostream *out) {
    *out << row.name;
}

class HandsetChip : public testing::TestWithParam<ChipCase> {};

TEST_P(HandsetChip, RadioNodeAndAttributeFolderFollowTheChip) {
    const ChipCase &row = GetParam();
    sim::HandsetOptions options;
    options.chip = row.chip;
    options.radio_index = 1;
    sim::Handset handset(options);

    struct stat status;
    std::string folder = handset.testbed().real_path(sim::ChipDevice::kPath);
    EXPECT_EQ(stat(folder.c_str(), &status) == 0, row.attribute_folder);

    Fd node("/dev/radio1", O_RDWR);
    ASSERT_TRUE(node.valid());
    v4l2_capability capability{};
    errno = 0;
    int result = ioctl(node.get(), VIDIOC_QUERYCAP, &capability);
    // errno is only read when the ioctl failed; success is compared as 0.
    EXPECT_EQ(result < 0 ? errno : 0, row.querycap_errno);
    if (row.chip == sim::Chip::v4l2) {
        EXPECT_EQ(capability.device_caps, V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT);
        EXPECT_EQ(handset.modulator().devnode(), "/dev/radio1");
        EXPECT_EQ(handset.modulator().requests().size(), 1u);
    } else {
        // The handset radio records the request even though it answers ENOTTY.
        EXPECT_EQ(handset.radio().requests().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Handset, HandsetChip,
                         testing::Values(ChipCase{"handset", sim::Chip::handset, true, ENOTTY},
                                         ChipCase{"v4l2", sim::Chip::v4l2, false, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
