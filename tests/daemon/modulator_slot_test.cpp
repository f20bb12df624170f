// The modulator slot in process, on an emulated modulator: a request that finds the device
// gone lets the descriptor go at once and tells the loss once, only after the current
// callback; without a modulator the texts are kept and tuning fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "base/wait_until.h"
#include "devices/testbed.h"
#include "devices/v4l2_modulator.h"
#include "drivers/v4l2/modulator_probe.h"
#include "drivers/v4l2/modulator_slot.h"

namespace {

using namespace std::chrono_literals;
using kesa::ChipStart;
using kesa::Result;

class ModulatorSlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testbed_ = std::make_unique<sim::Testbed>();
        modulator_ = std::make_unique<sim::V4l2Modulator>(*testbed_, 0);
        kesa::ModulatorOpening opening = kesa::open_modulator(modulator_->devnode());
        ASSERT_TRUE(opening.node) << opening.failure;
        slot_ = std::make_unique<kesa::ModulatorSlot>(std::move(opening.node), std::nullopt);
        slot_->on_lost([this] { ++losses_; });
        ASSERT_EQ(slot_->start(), ChipStart::ready);
    }
    void TearDown() override {
        slot_.reset(); /* its descriptor goes before the testbed */
        modulator_.reset();
        testbed_.reset();
    }

    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::V4l2Modulator> modulator_;
    std::unique_ptr<kesa::ModulatorSlot> slot_;
    int losses_ = 0;
};

TEST_F(ModulatorSlotTest, ARequestFindingTheDeviceGoneReleasesItAndTellsTheLossLater) {
    ASSERT_EQ(modulator_->open_clients(), 1);
    modulator_->vanish();
    slot_->set_mute(false);
    EXPECT_FALSE(slot_->occupied());
    EXPECT_FALSE(slot_->ready());
    EXPECT_EQ(losses_, 0) << "not told inside the request";
    EXPECT_TRUE(sim::wait_until([&] { return modulator_->open_clients() == 0; }, 10s));
    /* Later requests meet an empty slot and make no second loss. */
    EXPECT_EQ(slot_->tune(100000), Result::failed);
    EXPECT_EQ(slot_->apply_power_level(false), std::nullopt);
    ASSERT_TRUE(sim::wait_until(
        [&] {
            g_main_context_iteration(nullptr, FALSE);
            return losses_ > 0;
        },
        10s));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(losses_, 1);
}

TEST_F(ModulatorSlotTest, EmptyItKeepsTextsForTheNextOneAndStartsAbsent) {
    slot_->release();
    EXPECT_EQ(slot_->start(), ChipStart::absent);
    EXPECT_EQ(slot_->write_rds_station_name("Name"), Result::done);
    EXPECT_EQ(slot_->tune(100000), Result::failed);
    EXPECT_EQ(slot_->description(), "");
    EXPECT_TRUE(sim::wait_until([&] { return modulator_->open_clients() == 0; }, 10s));
    EXPECT_EQ(losses_, 0) << "a release is not a loss";
}

} // namespace
