// The V4L2 modulator driver in process, on an emulated modulator: what it asks of the node at
// start, the frequency read back, the output power and the failures that stop a start-up.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "devices/testbed.h"
#include "devices/v4l2_modulator.h"
#include "drivers/v4l2/modulator_chip.h"
#include "drivers/v4l2/modulator_probe.h"
#include "rules/region_plan.h"

namespace {

using kesa::ChipStart;
using kesa::Result;

// Builds the testbed, modulator and driver inside make() rather than SetUp, because parameterised
// cases must pass modulator options and a charger level before the node is opened.
class ModulatorChipTest : public ::testing::Test {
  protected:
    // A modulator on /dev/radio0 and the driver on it, not started.
    void make(sim::ModulatorOptions options = {},
              std::optional<int64_t> charger_power_level = std::nullopt) {
        testbed_ = std::make_unique<sim::Testbed>();
        modulator_ = std::make_unique<sim::V4l2Modulator>(*testbed_, 0, std::move(options));
        kesa::ModulatorOpening opening = kesa::open_modulator(modulator_->devnode());
        ASSERT_TRUE(opening.node) << opening.failure;
        chip_ =
            std::make_unique<kesa::ModulatorChip>(std::move(*opening.node), charger_power_level);
    }
    void TearDown() override {
        chip_.reset(); /* its descriptor goes before the testbed */
        modulator_.reset();
        testbed_.reset();
    }

    kesa::ModulatorChip &chip() { return *chip_; }
    sim::V4l2Modulator &modulator() { return *modulator_; }

  private:
    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::V4l2Modulator> modulator_;
    std::unique_ptr<kesa::ModulatorChip> chip_;
};

TEST_F(ModulatorChipTest, AFrequencyTheDriverClampsIsRejected) {
    make(); /* 76..108 MHz */
    ASSERT_EQ(chip().start(), ChipStart::ready);
    ASSERT_TRUE(chip().apply_region(*kesa::region_plan(2)));
    // 100000 kHz is written in the modulator's 1/16 kHz units: 100000 × 16 = 1600000.
    EXPECT_EQ(chip().tune(100000), Result::done);
    EXPECT_EQ(modulator().frequency(), 1600000u);
    // 70000 kHz lies below the 76 MHz low end, so the driver clamps it to 76000 × 16 = 1216000;
    // tune reports rejected instead of done.
    EXPECT_EQ(chip().tune(70000), Result::rejected);
    EXPECT_EQ(modulator().frequency(), 1216000u) << "the driver's low end";
}

TEST_F(ModulatorChipTest, ANodeThatRefusesTuningFails) {
    make();
    ASSERT_EQ(chip().start(), ChipStart::ready);
    // EBUSY from the frequency request makes tune report failed, which differs from the rejected
    // result for a clamped value.
    modulator().fail_request(VIDIOC_S_FREQUENCY, EBUSY);
    EXPECT_EQ(chip().tune(100000), Result::failed);
}

// One power row: charger_level is handed to the driver, charger is the state applied, and written
// is the expected result, which is nullopt when no level is expected.
struct PowerCase {
    const char *name;
    std::optional<int64_t> charger_level; /* configured; default: the control's rule */
    bool charger;
    std::optional<unsigned> written;
};

void PrintTo(const PowerCase &c, std::ostream *out) {
    *out << c.name;
}

class ModulatorPower : public ModulatorChipTest, public ::testing::WithParamInterface<PowerCase> {};

// The emulated power control: 88..120, default 120.
TEST_P(ModulatorPower, IsTheDefaultOnAirAndLowerWithACharger) {
    const PowerCase &c = GetParam();
    make({}, c.charger_level);
    ASSERT_EQ(chip().start(), ChipStart::ready);
    EXPECT_EQ(chip().apply_power_level(c.charger), c.written);
    // The control is compared only when a level is expected to have been written.
    if (c.written) {
        EXPECT_EQ(modulator().value(V4L2_CID_TUNE_POWER_LEVEL), *c.written);
    }
}

// A configured level is kept within the control's 88..120: 200 becomes 120 and 10 becomes 88.
// Without a charger the configured level is unused and the default 120 is written.
INSTANTIATE_TEST_SUITE_P(
    Levels, ModulatorPower,
    ::testing::Values(PowerCase{"on_air", std::nullopt, false, 120u},
                      PowerCase{"charger_by_default", std::nullopt, true, 117u},
                      PowerCase{"configured_charger_level", 100, true, 100u},
                      PowerCase{"configured_level_unused_without_charger", 100, false, 120u},
                      PowerCase{"configured_level_above_the_range", 200, true, 120u},
                      PowerCase{"configured_level_below_the_range", 10, true, 88u}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ModulatorChipTest, ARefusedPowerLevelIsNoLevel) {
    sim::ModulatorOptions options;
    options.failing_controls = {{V4L2_CID_TUNE_POWER_LEVEL, EIO}};
    make(options);
    ASSERT_EQ(chip().start(), ChipStart::ready);
    // An EIO on the power control write makes apply_power_level return no level at all.
    EXPECT_EQ(chip().apply_power_level(false), std::nullopt);
}

TEST_F(ModulatorChipTest, WithoutPowerControlNothingIsWritten) {
    sim::ModulatorOptions options;
    options.missing_controls = {V4L2_CID_TUNE_POWER_LEVEL};
    make(options);
    ASSERT_EQ(chip().start(), ChipStart::ready);
    // The request log is cleared after start, so an empty log afterwards shows that
    // apply_power_level sent nothing to the node.
    modulator().clear_requests();
    // A missing power control yields 0 rather than nullopt.
    EXPECT_EQ(chip().apply_power_level(true), 0u);
    EXPECT_TRUE(modulator().requests().empty());
}

struct DeviceFailureCase {
    const char *name;
    std::vector<uint32_t> missing_controls;
    // Zero means no request is made to fail, so the row tests only its missing controls.
    unsigned long failing_request;
};

void PrintTo(const DeviceFailureCase &c, std::ostream *out) {
    *out << c.name;
}

class ModulatorDeviceFailure : public ModulatorChipTest,
                               public ::testing::WithParamInterface<DeviceFailureCase> {};

TEST_P(ModulatorDeviceFailure, StopsTheStart) {
    const DeviceFailureCase &c = GetParam();
    sim::ModulatorOptions options;
    options.missing_controls = c.missing_controls;
    make(options);
    if (c.failing_request != 0) {
        modulator().fail_request(c.failing_request, ENODEV);
    }
    // Each failure stops start-up with device_failed, and the chip is then not ready.
    EXPECT_EQ(chip().start(), ChipStart::device_failed);
    EXPECT_FALSE(chip().ready());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ModulatorDeviceFailure,
    ::testing::Values(DeviceFailureCase{"no_mute_control", {V4L2_CID_AUDIO_MUTE}, 0},
                      DeviceFailureCase{"modulator_unreadable", {}, VIDIOC_G_MODULATOR},
                      DeviceFailureCase{"frequency_unreadable", {}, VIDIOC_G_FREQUENCY}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
