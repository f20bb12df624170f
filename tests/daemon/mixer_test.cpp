/*
 * Tests the mixer monitor's poll on an emulated sound card that tells the transmitter policy. Each
 * test builds a card of a chosen kind, points ALSA at a generated configuration, then makes and
 * starts the monitor. Whether a poll reached the policy is read from the chip's tone_frequency
 * value, which is cleared just before the poll. The tests cover four things: a changed function
 * item is told once, a failed element read keeps the last value, cards without the element are
 * polled without reads, and the monitor's own timer drives polls.
 */
#include "component_rig.h"

#include "devices/alsa_config.h"
#include "devices/sound_card.h"
#include "monitors/handset/mixer_monitor.h"

namespace {

using kesa::Result;
using sim::SoundCard;

// The mixer monitor on an emulated sound card, telling the transmitter policy.
class Mixer : public component::Rig {
  protected:
    void open_card(SoundCard::Kind kind,
                   std::chrono::milliseconds interval = std::chrono::hours(1)) {
        card_ = std::make_unique<SoundCard>(testbed(), kind);
        // Set before the monitor is made and started, so the monitor's ALSA opening sees the
        // generated configuration for the emulated card.
        g_setenv("ALSA_CONFIG_PATH", sim::write_alsa_config(folder_.path().string()).c_str(), TRUE);
        monitor_ = std::make_unique<kesa::MixerMonitor>(tx(), interval);
        monitor_->start();
    }
    void TearDown() override {
        // The monitor goes before the card, so it lets go of the card while the emulated card
        // still exists.
        monitor_.reset();
        card_.reset();
        component::Rig::TearDown();
    }
    /* Whether a poll told the policy something: every evaluation writes the tone. */
    bool poll_evaluated() {
        // Clearing first means an empty value afterwards shows that this poll evaluated nothing.
        chip().reset("tone_frequency");
        monitor_->poll();
        return !chip().read("tone_frequency").empty();
    }
    std::unique_ptr<SoundCard> card_;
    std::unique_ptr<kesa::MixerMonitor> monitor_;
    sim::TempDir folder_;
};

TEST_F(Mixer, AChangedItemIsSeenByOnePollAndToldOnce) {
    open_card(SoundCard::Kind::function_element);
    ASSERT_TRUE(monitor_->has_element());
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().sink_running_read(true);
    EXPECT_FALSE(poll_evaluated()) << "item 0 as before";
    card_->set_function_item(1);
    EXPECT_TRUE(poll_evaluated());
    EXPECT_EQ(chip().text("tone_frequency"), "0") << "audio flows: silence";
    EXPECT_FALSE(poll_evaluated()) << "the same item again";
    EXPECT_FALSE(poll_evaluated());
    card_->set_function_item(0);
    EXPECT_TRUE(poll_evaluated());
    EXPECT_EQ(chip().text("tone_frequency"), "1760") << "routed elsewhere: the chirp again";
}

TEST_F(Mixer, AFailedReadKeepsTheValue) {
    open_card(SoundCard::Kind::function_element);
    card_->set_function_item(1);
    ASSERT_TRUE(poll_evaluated());
    card_->fail_elem_read(true);
    card_->set_function_item(0);
    // Counted just before the poll, so the check below proves the failing poll tried exactly one
    // read; the kept item 1 then makes item 0 a change later.
    int reads = card_->elem_reads();
    EXPECT_FALSE(poll_evaluated());
    EXPECT_EQ(card_->elem_reads(), reads + 1);
    card_->fail_elem_read(false);
    EXPECT_TRUE(poll_evaluated()) << "item 0 is a change from the kept 1";
}

class MixerWithoutElement : public Mixer, public ::testing::WithParamInterface<SoundCard::Kind> {};

TEST_P(MixerWithoutElement, ThePollReadsNothingAndTellsNothing) {
    open_card(GetParam());
    EXPECT_FALSE(monitor_->has_element());
    int reads = card_->elem_reads();
    EXPECT_FALSE(poll_evaluated());
    EXPECT_TRUE(monitor_->polling()) << "the poll keeps running";
    // An unchanged count shows that a card without the element is never read, even though polling
    // continues.
    EXPECT_EQ(card_->elem_reads(), reads);
}

INSTANTIATE_TEST_SUITE_P(Cards, MixerWithoutElement,
                         ::testing::Values(SoundCard::Kind::other_element,
                                           SoundCard::Kind::no_elements));

TEST_F(Mixer, ThePollRunsByItself) {
    open_card(SoundCard::Kind::function_element, std::chrono::milliseconds(20));
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().sink_running_read(true);
    chip().reset("tone_frequency");
    card_->set_function_item(1);
    // With a 20 ms interval the monitor's own timer does the poll, so the test waits for the tone
    // rather than calling poll().
    EXPECT_TRUE(eventually([&] { return chip().text("tone_frequency") == "0"; }));
    EXPECT_TRUE(monitor_->polling());
}

} // namespace
