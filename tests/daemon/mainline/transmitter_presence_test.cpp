// Whether a transmitter is connected, as a condition of the policy: the policy driving a real
// modulator slot on emulated modulators, with the state file as its store and a short resume
// window. The modulator goes by its remove event (the slot let go) or by a request that finds
// it gone (the look once a second); either, while on, suspends with its own Error, and while
// off only changes startable; one that comes within the window brings a suspended transmitter
// back, one that comes after it does not, nor while another suspending condition holds.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "devices/testbed.h"
#include "devices/v4l2_modulator.h"
#include "drivers/mainline/state_file.h"
#include "drivers/v4l2/modulator_probe.h"
#include "drivers/v4l2/modulator_slot.h"
#include "policy/transmitter.h"

namespace {

using namespace std::chrono_literals;
using kesa::Result;
using kesa::TransmitterState;

constexpr const char *kNoTransmitter = "No FM transmitter connected";

// The resume window ends long before the auto-off would.
constexpr kesa::TransmitterTimings kShortWindow{60s, 300ms};

class RecordedEvents final : public kesa::TransmitterEvents {
  public:
    void error_notice(const char *error_id) override { errors.emplace_back(error_id); }
    void state_announcement() override { ++announcements; }
    void resume_window_closed() override { ++windows_closed; }

    std::vector<std::string> errors;
    int announcements = 0;
    int windows_closed = 0;
};

// How the modulator in use goes away.
enum class Going {
    removed,    // its remove event: the slot lets it go
    found_gone, // no event: the look once a second finds it gone
};

const char *going_name(Going going) {
    return going == Going::removed ? "removed" : "found_gone";
}

void PrintTo(Going going, std::ostream *out) {
    *out << going_name(going);
}

class TransmitterPresence : public ::testing::TestWithParam<Going> {
  protected:
    void SetUp() override {
        testbed_ = std::make_unique<sim::Testbed>();
        first_ = std::make_unique<sim::V4l2Modulator>(*testbed_, 0);
        second_ = std::make_unique<sim::V4l2Modulator>(*testbed_, 1);
        slot_ = std::make_unique<kesa::ModulatorSlot>(open(*first_), std::nullopt);
        std::filesystem::create_directory(state_.path() / "kesad");
        store_ = std::make_unique<kesa::StateFile>(
            kesa::StateFolder((state_.path() / "kesad").string()));
        tx_ = std::make_unique<kesa::Transmitter>(kesa::Transmitter::Drivers{*slot_, *store_},
                                                  events_, kShortWindow);
        slot_->tell(tx_.get());
        ASSERT_EQ(tx_->start_device([] { return std::optional<uint8_t>(2); }), Result::done);
        ASSERT_EQ(tx_->state(), TransmitterState::disabled);
        ASSERT_STREQ(tx_->startable_text(), "true");
    }
    void TearDown() override {
        slot_->tell(nullptr);
        tx_.reset();
        slot_.reset();
        store_.reset();
        second_.reset();
        first_.reset();
        testbed_.reset();
    }

    static kesa::ModulatorNode open(sim::V4l2Modulator &modulator) {
        kesa::ModulatorOpening opening = kesa::open_modulator(modulator.devnode());
        EXPECT_TRUE(opening.node) << opening.failure;
        return std::move(*opening.node);
    }

    // The first modulator goes as the parameter says; returns once the policy was told.
    void first_goes() {
        if (GetParam() == Going::removed) {
            slot_->release();
        } else {
            first_->vanish();
            slot_->check_present();
            ASSERT_TRUE(sim::wait_until([&] { return !slot_->loss_pending(); }, 5s));
        }
        ASSERT_STREQ(tx_->startable_text(), kNoTransmitter);
    }
    void second_comes() { ASSERT_TRUE(slot_->insert(open(*second_))); }
    bool second_on_air() const { return second_->value(V4L2_CID_AUDIO_MUTE) == 0; }

    kesa::Transmitter &tx() { return *tx_; }
    RecordedEvents &events() { return events_; }

  private:
    sim::TempDir state_;
    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::V4l2Modulator> first_;
    std::unique_ptr<sim::V4l2Modulator> second_;
    std::unique_ptr<kesa::ModulatorSlot> slot_;
    std::unique_ptr<kesa::StateFile> store_;
    RecordedEvents events_;
    std::unique_ptr<kesa::Transmitter> tx_;
};

TEST_P(TransmitterPresence, GoingWhileOnSuspendsAndComingWithinTheWindowResumes) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    first_goes();
    EXPECT_EQ(events().errors, std::vector<std::string>{"kesa_ni_transmitter_error"});
    EXPECT_EQ(events().announcements, 1);
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_TRUE(tx().suspended());
    EXPECT_TRUE(tx().resume_window_open());
    EXPECT_EQ(tx().switch_on(), Result::rejected);
    EXPECT_STREQ(tx().switch_on_refusal(), kNoTransmitter);

    second_comes();
    EXPECT_EQ(tx().state(), TransmitterState::enabled);
    EXPECT_FALSE(tx().suspended());
    EXPECT_FALSE(tx().resume_window_open());
    EXPECT_STREQ(tx().startable_text(), "true");
    EXPECT_TRUE(second_on_air());
    EXPECT_EQ(events().errors.size(), 1u);
}

TEST_P(TransmitterPresence, GoingWhileOffOnlyChangesStartable) {
    first_goes();
    EXPECT_TRUE(events().errors.empty());
    EXPECT_EQ(events().announcements, 1);
    EXPECT_FALSE(tx().suspended());
    EXPECT_EQ(tx().switch_on(), Result::rejected);

    second_comes();
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_STREQ(tx().startable_text(), "true");
    EXPECT_EQ(events().announcements, 2);
    EXPECT_FALSE(second_on_air());
    EXPECT_EQ(tx().switch_on(), Result::done);
    EXPECT_TRUE(second_on_air());
}

TEST_P(TransmitterPresence, ComingAfterTheWindowStaysOff) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    first_goes();
    ASSERT_TRUE(sim::wait_until([&] { return !tx().resume_window_open(); }, 5s));
    EXPECT_EQ(events().windows_closed, 1);
    EXPECT_FALSE(tx().suspended());

    second_comes();
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_STREQ(tx().startable_text(), "true");
    EXPECT_FALSE(second_on_air());
}

TEST_P(TransmitterPresence, ComingWhileHeadphonesHoldWaitsForThem) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    first_goes();
    tx().headphones_read(true);
    EXPECT_STREQ(tx().startable_text(), kNoTransmitter) << "named whatever else holds";

    second_comes();
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_TRUE(tx().suspended());
    EXPECT_STREQ(tx().startable_text(), "Headphones are connected");
    tx().headphones_read(false);
    EXPECT_EQ(tx().state(), TransmitterState::enabled);
    EXPECT_TRUE(second_on_air());
}

INSTANTIATE_TEST_SUITE_P(Goings, TransmitterPresence,
                         ::testing::Values(Going::removed, Going::found_gone),
                         [](const auto &info) { return std::string(going_name(info.param)); });

// Without a modulator at start the daemon starts all the same, takes the RDS texts for the
// one that comes, and gives it them with the stored frequency.
TEST(TransmitterPresenceAtStart, NoneAtStartThenOneComes) {
    sim::TempDir state;
    std::filesystem::create_directory(state.path() / "kesad");
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0); /* taken only later; it outlives the slot */
    kesa::ModulatorSlot slot(std::nullopt, std::nullopt);
    kesa::StateFile store(kesa::StateFolder((state.path() / "kesad").string()));
    store.store_frequency(100000);
    RecordedEvents events;
    kesa::Transmitter tx({slot, store}, events, kShortWindow);
    slot.tell(&tx);
    ASSERT_EQ(tx.start_device([] { return std::optional<uint8_t>(2); }), Result::done);
    EXPECT_EQ(tx.state(), TransmitterState::disabled);
    EXPECT_STREQ(tx.startable_text(), kNoTransmitter);
    EXPECT_EQ(tx.switch_on(), Result::rejected);
    EXPECT_EQ(tx.set_rds_station_name("Waiting"), Result::done);

    kesa::ModulatorOpening opening = kesa::open_modulator(modulator.devnode());
    ASSERT_TRUE(opening.node) << opening.failure;
    ASSERT_TRUE(slot.insert(std::move(*opening.node)));
    EXPECT_STREQ(tx.startable_text(), "true");
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "Waiting ");
    EXPECT_EQ(tx.frequency(), 100000u);
    ASSERT_EQ(tx.switch_on(), Result::done);
    EXPECT_EQ(modulator.frequency(),
              sim::V4l2Modulator::units_from_khz(100000, modulator.options().low_units));
    slot.tell(nullptr);
}

} // namespace
