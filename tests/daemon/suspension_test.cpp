/*
 * Checks how a transmitter suspends while on and a suspending condition (headphones, USB or a
 * call) is read, and how it resumes once every such condition has cleared. Each test drives the
 * rig's `tx()` through `switch_on`/`switch_off` and the `*_read` inputs, then checks its state,
 * its suspended flag, its resume window and the counts the rig records in `events()`. The
 * `QuickRig` fixtures wait with `eventually()` for the resume window or the auto-off timer to run
 * out. The `AutoOff` cases each prepare the transmitter in a different way before that timer
 * fires, and check whether it then suspends.
 */
#include "component_rig.h"

namespace {

using kesa::Result;
using kesa::TransmitterState;

class Suspension : public component::Rig {};
class QuickSuspension : public component::QuickRig {};

// A suspension while on raises one error notice and one announcement, sets the state to disabled
// and opens the resume window.
TEST_F(Suspension, SuspendSignalsFirstThenSwitchesOffAndOpensTheWindow) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().headphones_read(true);
    EXPECT_EQ(events().errors, std::vector<std::string>{"kesa_ni_cable_error while enabled"});
    EXPECT_EQ(events().announcements, 1);
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_TRUE(tx().suspended());
    EXPECT_TRUE(tx().resume_window_open());
}

// Clearing the only condition resumes the transmitter, so the announcements count the suspension
// and the resume: 2 in all.
TEST_F(Suspension, ClearedConditionResumesAndClosesTheWindow) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().usb_read(true);
    ASSERT_TRUE(tx().suspended());
    tx().usb_read(false);
    EXPECT_EQ(tx().state(), TransmitterState::enabled);
    EXPECT_FALSE(tx().suspended());
    EXPECT_FALSE(tx().resume_window_open());
    EXPECT_EQ(events().announcements, 2);
}

// Conditions count together: clearing headphones while the call is still read leaves it disabled,
// and only clearing the last one resumes it.
TEST_F(Suspension, AnotherSuspendingConditionKeepsItSuspended) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().headphones_read(true);
    tx().call_read(true);
    tx().headphones_read(false);
    EXPECT_TRUE(tx().suspended());
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    tx().call_read(false);
    EXPECT_EQ(tx().state(), TransmitterState::enabled);
}

// `switch_off` on a suspended, already disabled transmitter still returns done and ends the
// suspension, so clearing the call later leaves it disabled.
TEST_F(Suspension, SwitchingOffCancelsAPendingResume) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().call_read(true);
    ASSERT_TRUE(tx().resume_window_open());
    ASSERT_EQ(tx().switch_off(), Result::done); /* already disabled */
    EXPECT_FALSE(tx().suspended());
    EXPECT_FALSE(tx().resume_window_open());
    tx().call_read(false);
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
}

// When the window runs out while the transmitter is off, the suspension ends and `windows_closed`
// becomes 1; clearing the call afterwards resumes nothing.
TEST_F(QuickSuspension, EndOfTheWindowIsToldOnlyWhileOff) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().call_read(true);
    ASSERT_TRUE(eventually([&] { return !tx().resume_window_open(); }));
    EXPECT_FALSE(tx().suspended());
    EXPECT_EQ(events().windows_closed, 1);
    tx().call_read(false);
    EXPECT_EQ(tx().state(), TransmitterState::disabled) << "the window has closed";

    /* Switched on by a client during the window: the daemon keeps running. */
    ASSERT_EQ(tx().switch_on(), Result::done);
    tx().call_read(true);
    // A client's `switch_on` during the call returns done but leaves it suspended; this window's
    // end is not told, so `windows_closed` stays at 1.
    ASSERT_EQ(tx().switch_on(), Result::done) << "a call does not block a client";
    ASSERT_TRUE(tx().suspended());
    ASSERT_TRUE(eventually([&] { return !tx().resume_window_open(); }));
    EXPECT_FALSE(tx().suspended());
    EXPECT_EQ(events().windows_closed, 1);
}

// `arrange` runs after the switch-on that armed the timer, and `suspends` is the expected outcome
// once the timer has fired.
struct AutoOffCase {
    const char *name;
    std::function<void(kesa::Transmitter &)> arrange; // after a switch-on that armed the timer
    bool suspends;
};

// Makes gtest print the case's name rather than its bytes.
void PrintTo(const AutoOffCase &c, std::ostream *out) {
    *out << c.name;
}

class AutoOff : public component::QuickRig, public ::testing::WithParamInterface<AutoOffCase> {};

TEST_P(AutoOff, SuspendsOnlyASilentTransmitterOnAir) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    ASSERT_TRUE(tx().auto_off_armed());
    GetParam().arrange(tx());
    // Taken after `arrange`, so that the non-suspending cases compare only what the timer itself
    // changed.
    TransmitterState before = tx().state();
    bool suspended_before = tx().suspended();
    ASSERT_TRUE(eventually([&] { return !tx().auto_off_armed(); }));
    if (GetParam().suspends) {
        EXPECT_EQ(tx().state(), TransmitterState::disabled);
        EXPECT_TRUE(tx().suspended());
        EXPECT_TRUE(tx().resume_window_open());
        // An automatic switch-off suspends without the error notice that a read condition raises.
        EXPECT_EQ(events().errors, std::vector<std::string>{}) << "no error notice";
    } else {
        EXPECT_EQ(tx().state(), before);
        EXPECT_EQ(tx().suspended(), suspended_before);
    }
}

// A running sink without mixer routing still counts as silent; audio counts as flowing only with
// both routing and a running sink.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoOff,
    ::testing::Values(AutoOffCase{"silent", [](kesa::Transmitter &) {}, true},
                      AutoOffCase{"sink_without_routing",
                                  [](kesa::Transmitter &tx) { tx.sink_running_read(true); }, true},
                      AutoOffCase{"audio_flowing",
                                  [](kesa::Transmitter &tx) {
                                      tx.mixer_routing_changed(true);
                                      tx.sink_running_read(true);
                                  },
                                  false},
                      AutoOffCase{"already_suspended",
                                  [](kesa::Transmitter &tx) {
                                      tx.call_read(true);
                                      // A second `switch_on` while the call already suspends it;
                                      // its result is not checked.
                                      tx.switch_on();
                                  },
                                  false},
                      AutoOffCase{"off", [](kesa::Transmitter &tx) { tx.device_mode_read(true); },
                                  false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
