/*
 * Runs a simulated handset end to end to check how the daemon's tone values and on/off state
 * follow playback, the mixer's function element, the audio server coming and going, and its
 * silence timers. Most tests start a Handset, switch it on over the bus, then change the simulated
 * audio server or sound card and poll the chip's four tone values until they match kChirp or
 * kSilence. Mixer set-up failures are injected through a preloaded library, and each is checked by
 * the last line the daemon writes before exiting. A time speedup shortens the daemon's clock so
 * that its auto-off and resume windows pass in seconds.
 */
#include "e2e_support.h"

#include <fstream>

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::BusEvent;
using sim::Handset;
using sim::HandsetOptions;

// The chip values read as the tone, in this order; kChirp and kSilence hold their expected texts
// in the same order, so a whole vector compares at once.
const char *kTones[] = {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"};
const std::vector<std::string> kChirp = {"1760", "6750", "2000", "50"};
const std::vector<std::string> kSilence = {"0", "0", "0", "0"};

// Reads all four values at this moment; a part-written tone shows as a mix that matches neither
// kChirp nor kSilence.
std::vector<std::string> tones(Handset &handset) {
    std::vector<std::string> values;
    for (const char *tone : kTones) {
        values.push_back(handset.chip().text(tone));
    }
    return values;
}

// Polls until all four values equal expected together, and returns false if the deadline passes
// first.
bool tones_become(Handset &handset, const std::vector<std::string> &expected,
                  std::chrono::milliseconds deadline = 10s) {
    return sim::wait_until([&] { return tones(handset) == expected; }, deadline);
}

// The three events are the start-up info, Changed and info. They are cleared so that later event
// checks in a test start from an empty list. A failed ASSERT here returns only from this helper,
// not from the calling test.
void switch_on(Handset &handset) {
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    ASSERT_TRUE(handset.client().wait_for_events(3, 10s)); /* start-up info, Changed, info */
    handset.client().clear();
}

TEST(OnAir, PlaybackWithTheFunctionOnSilencesTheChirp) {
    Handset handset;
    ASSERT_SERVING(handset);
    switch_on(handset);
    EXPECT_EQ(tones(handset), kChirp);
    handset.audio().start_playing();
    ASSERT_TRUE(handset.audio().wait_for_sink_state("RUNNING", 10s));
    /* The sink runs but the function is off: the chirp goes on. */
    handset.sound_card().set_function_item(1);
    // Item 1 with the sink running is the case that silences the chirp. The message says the
    // change must show within one poll of the mixer.
    EXPECT_TRUE(tones_become(handset, kSilence)) << "within a poll of the mixer";
    handset.sound_card().set_function_item(0);
    EXPECT_TRUE(tones_become(handset, kChirp));
    handset.sound_card().set_function_item(1);
    EXPECT_TRUE(tones_become(handset, kSilence));
    handset.audio().stop_playing();
    // With item 1 still selected, the idle sink alone brings the chirp back, and the transmitter
    // stays enabled.
    EXPECT_TRUE(tones_become(handset, kChirp)) << "the sink went idle";
    EXPECT_EQ(get_string(handset, "state"), "enabled");
}

TEST(OnAir, AnEventOfAnotherSinkReadsTheTransmitterSinkAgain) {
    Handset handset;
    ASSERT_SERVING(handset);
    switch_on(handset);
    // Once the values are reset, only a fresh write by the daemon can make tones_become succeed.
    for (const char *tone : kTones) {
        handset.chip().reset(tone);
    }
    handset.audio().add_sink("sink.other");
    /* The report on "sink.hw0" re-evaluates the tone, which is written afresh. */
    EXPECT_TRUE(tones_become(handset, kChirp));
}

TEST(OnAir, FailingMixerReadsKeepTheLastItem) {
    Handset handset;
    ASSERT_SERVING(handset);
    switch_on(handset);
    handset.audio().start_playing();
    handset.sound_card().set_function_item(1);
    ASSERT_TRUE(tones_become(handset, kSilence));
    handset.sound_card().fail_elem_read(true);
    handset.sound_card().set_function_item(0);
    // Taking the count first and waiting for two more reads makes sure at least one failed poll
    // follows the switch to item 0 before the tone is checked.
    int reads = handset.sound_card().elem_reads();
    ASSERT_TRUE(
        sim::wait_until([&] { return handset.sound_card().elem_reads() >= reads + 2; }, 10s));
    EXPECT_EQ(tones(handset), kSilence) << "an unread item is not taken as item 0";
    handset.sound_card().fail_elem_read(false);
    EXPECT_TRUE(tones_become(handset, kChirp));
}

TEST(OnAir, WithoutTheFunctionElementTheChirpPlaysWheneverOn) {
    HandsetOptions options;
    // This card kind has no function element, so neither playback nor the mixer can silence the
    // chirp.
    options.sound_card = sim::SoundCard::Kind::other_element;
    options.time_speedup = "+0 x20"; /* twenty polls a second */
    Handset handset(options);
    ASSERT_SERVING(handset);
    switch_on(handset);
    handset.audio().start_playing();
    ASSERT_TRUE(handset.audio().wait_for_sink_state("RUNNING", 10s));
    int reads = handset.sound_card().elem_reads();
    /* Some twenty polls later nothing has read an element and the chirp still plays. */
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim::wait_until([&] { return std::chrono::steady_clock::now() - start > 1s; }, 2s));
    EXPECT_EQ(tones(handset), kChirp);
    // An unchanged count shows the daemon never polls an element that the card lacks.
    EXPECT_EQ(handset.sound_card().elem_reads(), reads);
}

// One mixer set-up failure: the card kind, whether subscribing fails, the sound-library call to
// make fail (nullptr for none), and the exact last line the daemon must write.
struct MixerFailureCase {
    const char *name;
    sim::SoundCard::Kind kind;
    bool fail_subscribe;
    const char *failing_call; /* made to fail inside the sound library */
    const char *line;
};

void PrintTo(const MixerFailureCase &row, std::ostream *out) {
    *out << row.name;
}

class MixerSetUpFailures : public ::testing::TestWithParam<MixerFailureCase> {};

TEST_P(MixerSetUpFailures, MixerSetUpFailuresEndTheDaemon) {
    const MixerFailureCase &c = GetParam();
    HandsetOptions options;
    options.sound_card = c.kind;
    Handset handset(options);
    handset.sound_card().fail_subscribe(c.fail_subscribe);
    sim::Environment injection;
    // Only rows that name a call preload the failure library, which takes that call's name from
    // KESA_TEST_FAILING_ALSA_CALL; the others fail through the simulated card alone.
    if (c.failing_call != nullptr) {
        injection = {{"LD_PRELOAD", KESA_ALSA_FAILURES},
                     {"KESA_TEST_FAILING_ALSA_CALL", c.failing_call}};
    }
    handset.start_daemon({}, injection);
    // Exit status 1: each set-up failure ends the daemon instead of letting it serve.
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    /* After whatever the sound library itself says. */
    std::string messages = handset.daemon_stderr();
    // Checking the size first keeps the substr below from starting before the text. The comparison
    // then needs the line to be the very end of stderr.
    ASSERT_GE(messages.size(), std::string(c.line).size()) << messages;
    EXPECT_EQ(messages.substr(messages.size() - std::string(c.line).size()), c.line) << messages;
}

const MixerFailureCase kMixerFailureRows[] = {
    {"open_fails", sim::SoundCard::Kind::function_element, false, "snd_mixer_open",
     "kesad: ERROR: snd_mixer_open ((null))\n"},
    {"attach_finds_no_card", sim::SoundCard::Kind::no_card, false, nullptr,
     "kesad: ERROR: snd_mixer_attach ((null))\n"},
    {"register_fails", sim::SoundCard::Kind::function_element, false, "snd_mixer_selem_register",
     "kesad: ERROR: snd_mixer_selem_register ((null))\n"},
    {"load_fails", sim::SoundCard::Kind::function_element, true, nullptr,
     "kesad: ERROR: snd_mixer_load ((null))\n"},
};

INSTANTIATE_TEST_SUITE_P(OnAir, MixerSetUpFailures, ::testing::ValuesIn(kMixerFailureRows),
                         kRowName);

TEST(OnAir, AudioServerAppearingLaterIsFollowed) {
    HandsetOptions options;
    // With no audio server at start, the daemon has to pick the server up once start() runs.
    options.audio_server = false;
    Handset handset(options);
    ASSERT_SERVING(handset);
    switch_on(handset);
    handset.sound_card().set_function_item(1);
    handset.audio().start();
    handset.audio().start_playing();
    EXPECT_TRUE(tones_become(handset, kSilence, 20s));
    /* A restarted server is followed as well. */
    handset.audio().restart();
    // The restart drops playback, so the chirp comes back until playing starts again.
    EXPECT_TRUE(tones_become(handset, kChirp, 20s)) << "nothing plays after the restart";
    handset.audio().start_playing();
    EXPECT_TRUE(tones_become(handset, kSilence, 20s));
    // Stderr must stay empty through the absence, the appearance and the restart.
    EXPECT_EQ(handset.daemon_stderr(), "");
}

// Adds fields 14 and 15 of /proc/<pid>/stat, the user and system CPU time in clock ticks. Fields
// are split on whitespace and counted from 1, and reading stops after field 15. An unreadable file
// gives 0.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int index = 1; stat >> field && index <= 15; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

TEST(OnAir, ARefusingAudioServerCostsNeitherStackNorACore) {
    HandsetOptions options;
    options.audio_server = false;
    Handset handset(options);
    /* A named server that is not running refuses every attempt at once. */
    handset.start_daemon({}, {{"PULSE_SERVER", handset.audio().server_address()}});
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    long before = cpu_ticks(handset.daemon_process()->pid());
    auto start = std::chrono::steady_clock::now();
    /* Let a few reconnection attempts pass; the daemon must keep answering meanwhile. */
    ASSERT_TRUE(sim::wait_until([&] { return std::chrono::steady_clock::now() - start > 3s; }, 5s));
    // A bus read answering within the wait shows the reconnect attempts do not block the daemon.
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    long used = cpu_ticks(handset.daemon_process()->pid()) - before;
    // Fewer than 30 ticks over about three seconds means the attempts do not spin.
    EXPECT_LT(used, 30) << "ticks of CPU time in three seconds";
    EXPECT_TRUE(handset.daemon_process()->running());
    /* Said once, not at every attempt; and once the server is there it is followed. */
    std::string warning = "Failed to connect pa server: Connection refused";
    std::string messages = handset.daemon_stderr();
    EXPECT_NE(messages.find(warning), std::string::npos) << messages;
    // The first and last places being equal, and the line being present, mean the warning was
    // written exactly once.
    EXPECT_EQ(messages.find(warning), messages.rfind(warning)) << messages;
    // Once the server starts, the tone follows playback as in AudioServerAppearingLaterIsFollowed.
    switch_on(handset);
    handset.sound_card().set_function_item(1);
    handset.audio().start();
    handset.audio().start_playing();
    EXPECT_TRUE(tones_become(handset, kSilence, 20s));
}

TEST(OnAir, SilentTransmitterIsSuspendedAndResumedByPlayback) {
    HandsetOptions options;
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    Handset handset(options);
    ASSERT_SERVING(handset);
    switch_on(handset);
    EXPECT_EQ(tones(handset), kChirp);
    // Silence since switch-on ends in a Changed with info "0", and the tone values drop to silence
    // with the state.
    ASSERT_TRUE(handset.client().wait_for_events(2, 20s));
    EXPECT_EQ(described(handset.client().events()), described({signal("Changed"), info("0")}));
    handset.client().clear();
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(tones(handset), kSilence);
    /* Sound comes back within the resume window: on again, the tone silent. */
    handset.audio().start_playing();
    ASSERT_TRUE(handset.client().wait_for_events(2, 20s));
    EXPECT_EQ(described(handset.client().events()), described({signal("Changed"), info("1")}));
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    // The tone stays silent after resuming because audio now plays.
    EXPECT_EQ(tones(handset), kSilence);
}

TEST(OnAir, AudioFlowingWhenTheAutoOffFiresKeepsTheTransmitterOn) {
    HandsetOptions options;
    options.time_speedup = "+0 x20";
    Handset handset(options);
    ASSERT_SERVING(handset);
    handset.sound_card().set_function_item(1);
    handset.audio().start_playing();
    ASSERT_TRUE(handset.audio().wait_for_sink_state("RUNNING", 10s));
    // Playback runs before switch-on, so audio is already flowing when the auto-off delay ends.
    switch_on(handset);
    ASSERT_TRUE(tones_become(handset, kSilence));
    /* Well past the auto-off delay of daemon time: still on, nothing announced. */
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim::wait_until([&] { return std::chrono::steady_clock::now() - start > 4s; }, 6s));
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    // An empty list means no Changed or info went out, so the transmitter was never switched off.
    EXPECT_TRUE(handset.client().events().empty());
}

TEST(OnAir, ResumeWindowEndsThenTheDaemonEndsItself) {
    HandsetOptions options;
    options.time_speedup = "+0 x30"; /* the 300 s window passes in 10 s */
    Handset handset(options);
    ASSERT_SERVING(handset);
    switch_on(handset);
    handset.hal().set_jack_types({"headphone"});
    // A headphone insertion while on gives three events; the time after them is counted as the
    // suspended window.
    ASSERT_TRUE(handset.hal().emit_jack_condition("insertion", ""));
    ASSERT_TRUE(handset.client().wait_for_events(3, 10s));
    auto suspended_at = std::chrono::steady_clock::now();
    // Exit status 0: the daemon ends on its own once the window is over.
    EXPECT_EQ(handset.wait_for_daemon_exit(40s), 0);
    // At x30 the 300 s window is 10 s of test time, so the check allows a second of slack.
    EXPECT_GT(std::chrono::steady_clock::now() - suspended_at, 9s) << "not before the window ended";
}

} // namespace
