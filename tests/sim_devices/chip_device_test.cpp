/*
 * Tests ChipDevice attribute files as the daemon writes them. `write_attribute` opens the emulated
 * path write-only without creating it, makes a single write, and closes it through Fd. `read`
 * gives the raw bytes and `text` the part before the first NUL. The tests cover exact bytes, the
 * tail left by a shorter write, removed, unwritable and captured attributes, and unknown names.
 */
#include "chip_device.h"
#include "testbed.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// What one attribute write the way the daemon makes it (open write-only without creating, one
// write, close) came to.
struct WriteOutcome {
    bool opened;
    ssize_t written;
    int error;
};

// errno is saved right after a failing call, before anything else can overwrite it. Error is 0
// when the write succeeded.
WriteOutcome write_attribute(std::string_view name, std::string_view bytes) {
    std::string path = std::string(sim::ChipDevice::kPath) + "/" + std::string(name);
    Fd file(path.c_str(), O_WRONLY);
    if (!file.valid())
        return {false, -1, errno};
    ssize_t written = write(file.get(), bytes.data(), bytes.size());
    return {true, written, written < 0 ? errno : 0};
}

class ChipDeviceTest : public testing::Test {
  protected:
    // `testbed` is declared first, so the chip is built on it and destroyed before it.
    sim::Testbed testbed;
    sim::ChipDevice chip{testbed};
};

TEST_F(ChipDeviceTest, EveryAttributeStartsEmptyAndKeepsTheExactBytesWritten) {
    for (std::string_view name : sim::ChipDevice::kAttributes) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(chip.read(name), "");
        // The `s` literal keeps the NUL, so 6 bytes are written and kept.
        ASSERT_EQ(write_attribute(name, "19000\0"s).written, 6);
        EXPECT_EQ(chip.read(name), "19000\0"s);
        EXPECT_EQ(chip.text(name), "19000");
    }
}

TEST_F(ChipDeviceTest, ShorterWriteLeavesTheTailUntilReset) {
    ASSERT_EQ(write_attribute("tone_frequency", "1760\0"s).written, 5);
    ASSERT_EQ(write_attribute("tone_frequency", "0\0"s).written, 2);
    // "0\0" overwrites the first two bytes of "1760\0", leaving "0\0" followed by "60\0"; `text`
    // stops at the first NUL and gives "0".
    EXPECT_EQ(chip.read("tone_frequency"), "0\0"s + "60\0"s);
    EXPECT_EQ(chip.text("tone_frequency"), "0");

    ASSERT_EQ(write_attribute("power_level", "120\0"s).written, 4);
    chip.reset_all();
    EXPECT_EQ(chip.read("tone_frequency"), "");
    EXPECT_EQ(chip.read("power_level"), "");
    ASSERT_EQ(write_attribute("tone_frequency", "0\0"s).written, 2);
    EXPECT_EQ(chip.read("tone_frequency"), "0\0"s);
}

TEST_F(ChipDeviceTest, RemovedAttributeCannotBeOpened) {
    chip.remove("rds_pi");
    WriteOutcome outcome = write_attribute("rds_pi", "6099");
    EXPECT_FALSE(outcome.opened);
    // The open fails with ENOENT, while the other attributes stay writable.
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_EQ(write_attribute("pilot_enabled", "1").written, 1);
}

TEST_F(ChipDeviceTest, UnwritableAttributeOpensButFailsTheWrite) {
    chip.make_unwritable("pilot_frequency");
    WriteOutcome outcome = write_attribute("pilot_frequency", "19000\0"s);
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.written, -1);
    EXPECT_EQ(outcome.error, ENOSPC);

    // After this `set` the same write succeeds and stores its bytes.
    chip.set("pilot_frequency", "");
    EXPECT_EQ(write_attribute("pilot_frequency", "19000\0"s).written, 6);
    EXPECT_EQ(chip.read("pilot_frequency"), "19000\0"s);
}

TEST_F(ChipDeviceTest, CapturedAttributeKeepsEveryWriteInOrder) {
    chip.capture("tone_on_time");
    ASSERT_EQ(write_attribute("tone_on_time", "50\0"s).written, 3);
    ASSERT_EQ(write_attribute("tone_on_time", "0\0"s).written, 2);
    // A captured attribute appends each write instead of overwriting from the start.
    EXPECT_EQ(chip.read("tone_on_time"), "50\0"s + "0\0"s);

    chip.reset("tone_on_time");
    EXPECT_EQ(chip.read("tone_on_time"), "");
    ASSERT_EQ(write_attribute("tone_on_time", "50\0"s).written, 3);
    EXPECT_EQ(chip.read("tone_on_time"), "50\0"s);
}

TEST_F(ChipDeviceTest, UnknownAttributeIsRefused) {
    // "frequency" is not one of the chip's attributes, so reading it throws.
    EXPECT_THROW(chip.read("frequency"), std::out_of_range);
}

} // namespace
