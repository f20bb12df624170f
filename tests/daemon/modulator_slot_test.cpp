// The modulator slot in process, on an emulated modulator: a request that finds the device
// gone lets the descriptor go at once and hands the chip out no more, while a request still
// under way on it fails quietly; the loss is told once, only after the current callback. An
// empty slot hands out no chip; one taken or let go is told at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/wait_until.h"
#include "devices/testbed.h"
#include "devices/v4l2_modulator.h"
#include "drivers/v4l2/modulator_probe.h"
#include "drivers/v4l2/modulator_slot.h"

namespace {

using namespace std::chrono_literals;
using kesa::ChipStart;
using kesa::Result;

class PresenceRecord final : public kesa::ChipPresenceListener {
  public:
    void transmitter_read(bool connected) override { told.push_back(connected); }
    std::vector<bool> told;
};

class ModulatorSlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testbed_ = std::make_unique<sim::Testbed>();
        modulator_ = std::make_unique<sim::V4l2Modulator>(*testbed_, 0);
        kesa::ModulatorOpening opening = kesa::open_modulator(modulator_->devnode());
        ASSERT_TRUE(opening.node) << opening.failure;
        slot_ = std::make_unique<kesa::ModulatorSlot>(std::move(opening.node), std::nullopt);
        slot_->on_lost([this] { ++losses_; });
        slot_->tell(&presence_);
        ASSERT_NE(slot_->chip(), nullptr);
        ASSERT_EQ(slot_->chip()->start(), ChipStart::ready);
    }
    void TearDown() override {
        slot_.reset(); /* its descriptor goes before the testbed */
        modulator_.reset();
        testbed_.reset();
    }

    static void run_pending() {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::V4l2Modulator> modulator_;
    std::unique_ptr<kesa::ModulatorSlot> slot_;
    PresenceRecord presence_;
    int losses_ = 0;
};

TEST_F(ModulatorSlotTest, ARequestFindingTheDeviceGoneReleasesItAndTellsTheLossLater) {
    ASSERT_EQ(modulator_->open_clients(), 1);
    kesa::TransmitterChip *chip = slot_->chip();
    modulator_->vanish();
    chip->set_mute(false);
    EXPECT_FALSE(slot_->occupied());
    EXPECT_EQ(slot_->chip(), nullptr);
    EXPECT_TRUE(slot_->loss_pending());
    EXPECT_EQ(slot_->lost_path(), modulator_->devnode());
    EXPECT_EQ(losses_, 0) << "not told inside the request";
    EXPECT_TRUE(presence_.told.empty()) << "not told inside the request";
    /* A request still under way on it fails without reaching the device or making a second
     * loss. */
    modulator_->clear_requests();
    EXPECT_EQ(chip->tune(100000), Result::failed);
    EXPECT_EQ(chip->apply_power_level(false), std::nullopt);
    EXPECT_TRUE(modulator_->requests().empty());
    EXPECT_TRUE(sim::wait_until([&] { return modulator_->open_clients() == 0; }, 10s));
    ASSERT_TRUE(sim::wait_until([&] { return losses_ > 0; }, 10s));
    run_pending();
    EXPECT_EQ(losses_, 1);
    EXPECT_EQ(presence_.told, std::vector<bool>{false});
    EXPECT_FALSE(slot_->loss_pending());
}

TEST_F(ModulatorSlotTest, EmptyItHandsOutNoChipAndTakesTheNextOne) {
    slot_->release();
    EXPECT_EQ(slot_->chip(), nullptr);
    EXPECT_EQ(slot_->description(), "");
    EXPECT_EQ(slot_->rds_text_length("Åland"), 5u) << "counted as a modulator writes it";
    EXPECT_TRUE(sim::wait_until([&] { return modulator_->open_clients() == 0; }, 10s));
    EXPECT_EQ(presence_.told, std::vector<bool>{false});
    EXPECT_EQ(losses_, 0) << "a release is not a loss";

    sim::V4l2Modulator second(*testbed_, 1);
    kesa::ModulatorOpening opening = kesa::open_modulator(second.devnode());
    ASSERT_TRUE(opening.node) << opening.failure;
    ASSERT_TRUE(slot_->insert(std::move(*opening.node)));
    EXPECT_EQ(presence_.told, (std::vector<bool>{false, true}));
    ASSERT_NE(slot_->chip(), nullptr);
    EXPECT_TRUE(slot_->chip()->ready()) << "brought up when taken";
    EXPECT_EQ(slot_->path(), second.devnode());
    slot_.reset();
}

} // namespace
