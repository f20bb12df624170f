/*
 * Checks the chirp tone that the policy writes to the emulated chip's four tone attributes. The
 * chip holds a tone while the transmitter is on and no routed audio plays through it, and zeros
 * once routed audio plays or the transmitter goes off. The tests also check that switching on arms
 * the auto-off, and that re-evaluating the tone does not restart it. A running sink resumes a
 * suspended transmitter unless a call, headphones, USB or offline mode blocks it. Chirp uses the
 * default timings; QuickChirp uses the short ones so the timers fire within a test.
 */
#include "component_rig.h"

namespace {

using namespace std::string_literals;
using kesa::Result;
using kesa::TransmitterState;

class Chirp : public component::Rig {};
class QuickChirp : public component::QuickRig {};

TEST_F(Chirp, PlaysWhileOnWithoutAudioAndArmsTheAutoOff) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    // The exact read shows each value as written, with its terminating NUL byte.
    EXPECT_EQ(tones(true), (std::vector<std::string>{"1760\0"s, "6750\0"s, "2000\0"s, "50\0"s}));
    EXPECT_TRUE(tx().auto_off_armed());
    tx().sink_running_read(false); /* a reading that changes nothing evaluates the tone again */
    // tones() cleared the attributes, so seeing the chirp again proves the unchanged reading wrote
    // it once more.
    EXPECT_EQ(tones(), chirp_tones);
    EXPECT_TRUE(tx().auto_off_armed());
}

TEST_F(QuickChirp, AnotherEvaluationDoesNotRestartTheAutoOff) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    /* Evaluated again and again: a countdown restarted each time would never end. */
    EXPECT_TRUE(eventually([&] {
        tx().sink_running_read(false);
        return tx().suspended();
    })) << "the auto-off never fired";
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
}

struct AudioCase {
    bool sink_running, routed, chirps;
};

class ChirpAudio : public component::Rig, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(ChirpAudio, OnlyAudioThroughTheTransmitterSilencesItAndTheTimerStays) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    // Clears what switching on wrote, so tones() sees only what the two readings below write.
    chip().reset_all();
    tx().mixer_routing_changed(GetParam().routed);
    tx().sink_running_read(GetParam().sink_running);
    EXPECT_EQ(tones(), GetParam().chirps ? chirp_tones : silent_tones);
    EXPECT_TRUE(tx().auto_off_armed());
    EXPECT_EQ(tx().state(), TransmitterState::enabled);
}

// Only a running sink that is also routed to the transmitter silences the chirp; either alone
// leaves it chirping.
INSTANTIATE_TEST_SUITE_P(Readings, ChirpAudio,
                         ::testing::Values(AudioCase{true, false, true},
                                           AudioCase{false, true, true},
                                           AudioCase{true, true, false}));

TEST_F(QuickChirp, SwitchedOffByOfflineModeSilentAndTheAutoOffChangesNothing) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    chip().reset_all();
    tx().device_mode_read(true);
    EXPECT_EQ(tones(true), (std::vector<std::string>{"0\0"s, "0\0"s, "0\0"s, "0\0"s}));
    EXPECT_TRUE(tx().auto_off_armed()) << "only a client's switch-off removes the countdown";
    // The countdown still expires, but with the transmitter already off it neither suspends it nor
    // opens a resume window.
    ASSERT_TRUE(eventually([&] { return !tx().auto_off_armed(); }));
    EXPECT_EQ(tx().state(), TransmitterState::disabled);
    EXPECT_FALSE(tx().suspended());
    EXPECT_FALSE(tx().resume_window_open());
}

struct ResumeCase {
    const char *blocker;
    void (kesa::Transmitter::*set)(bool); // nullptr: nothing blocks
    bool resumes;
};

// Names each case by its blocker in failure output.
void PrintTo(const ResumeCase &c, std::ostream *out) {
    *out << c.blocker;
}

class ChirpResume : public component::QuickRig, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ChirpResume, RunningSinkResumesASuspendedTransmitterUnlessSomethingBlocks) {
    ASSERT_EQ(tx().switch_on(), Result::done);
    ASSERT_TRUE(eventually([&] { return tx().suspended(); })) << "auto-off";
    // Calls the chosen reading on the transmitter through the member pointer, marking that blocker
    // as present.
    if (GetParam().set != nullptr) {
        (tx().*GetParam().set)(true);
    }
    chip().reset_all();
    tx().sink_running_read(true); /* the card does not route it: the tone decides alone */
    bool resumes = GetParam().resumes;
    EXPECT_EQ(tx().state(), resumes ? TransmitterState::enabled : TransmitterState::disabled);
    EXPECT_EQ(tx().suspended(), !resumes);
    EXPECT_EQ(tx().resume_window_open(), !resumes);
    EXPECT_EQ(tones(), silent_tones) << "after a resume the tone ends silent";
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, ChirpResume,
    ::testing::Values(ResumeCase{"nothing", nullptr, true},
                      ResumeCase{"call", &kesa::Transmitter::call_read, false},
                      ResumeCase{"headphones", &kesa::Transmitter::headphones_read, false},
                      ResumeCase{"usb", &kesa::Transmitter::usb_read, false},
                      ResumeCase{"offline", &kesa::Transmitter::device_mode_read, false}),
    [](const auto &info) { return std::string(info.param.blocker); });

} // namespace
