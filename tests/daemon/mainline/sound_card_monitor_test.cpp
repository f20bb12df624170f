// Headphones and routing, from the controls of a sound card emulated under umockdev, and
// playback, from the card's substreams in a sound folder standing for /proc/asound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "devices/alsa_config.h"
#include "devices/asound_folder.h"
#include "devices/sound_card.h"
#include "devices/testbed.h"
#include "monitors/mainline/sound_card_monitor.h"
#include "recording_listener.h"
#include "stderr_capture.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using sim::SoundCard;

// The monitor adds a detail in parentheses after this text, as the tests below show.
constexpr const char *kJackLine = "kesad: ERROR: Unable to read the headphone jack control";
constexpr const char *kRoutingLine =
    "kesad: ERROR: Unable to read the mixer element for the transmitter";
// The routing element on card "0", named by the emulated card's function element.
const kesa::CardControlName kRoutingElement{"0", std::string(SoundCard::kFunctionElement)};

class SoundCardControls : public testing::Test {
  protected:
    // ALSA_CONFIG_PATH makes alsa-lib read the configuration written into the temporary folder
    // instead of the system one; it is set before anything opens ALSA.
    SoundCardControls() {
        g_setenv("ALSA_CONFIG_PATH", sim::write_alsa_config(folder_.path().string()).c_str(), TRUE);
    }
    // snd_config_update_free_global frees alsa-lib's cached global configuration, so the next test
    // loads it again from its own folder.
    ~SoundCardControls() override {
        monitor_.reset(); // closes the card before its node goes
        card_.reset();
        snd_config_update_free_global();
        g_unsetenv("ALSA_CONFIG_PATH");
    }
    // Replaces any earlier card.
    SoundCard &insert_card(SoundCard::Kind kind = SoundCard::Kind::no_elements) {
        card_ = std::make_unique<SoundCard>(testbed_, kind);
        return *card_;
    }
    // The poll is left to the test unless an interval is given.
    void start(kesa::CardControlName routing = {}, std::chrono::milliseconds interval = 1h) {
        // An empty routing name means no routing element is read, which the tests show is told as
        // "routed 1". The one-hour default interval keeps the timer from firing during a test, so
        // poll() drives every reading.
        monitor_ = std::make_unique<kesa::SoundCardMonitor>(
            listener_, kesa::kDefaultJackControl, std::move(routing), std::nullopt, interval);
        monitor_->start();
    }
    // What one poll told.
    Calls poll() {
        // Remembers how many calls there were, so only those this poll adds are returned.
        std::size_t before = listener_.calls.size();
        monitor_->poll();
        return Calls(listener_.calls.begin() + static_cast<std::ptrdiff_t>(before),
                     listener_.calls.end());
    }

    // folder_ is declared first so it is destroyed last, after the card and the monitor that use
    // it.
    sim::TempDir folder_;
    sim::Testbed testbed_;
    std::unique_ptr<SoundCard> card_;
    mainline::StderrCapture errors_;
    mainline::RecordingListener listener_;
    std::unique_ptr<kesa::SoundCardMonitor> monitor_;
};

// The start tells "routed" before "headphones"; later polls tell only changes.
TEST_F(SoundCardControls, TheJackIsToldAtStartAndOnEachChange) {
    insert_card().add_jack();
    card_->set_jack_plugged(true);
    start();
    EXPECT_EQ(listener_.calls, (Calls{"routed 1", "headphones 1"}))
        << "no routing element: always routed";
    EXPECT_EQ(poll(), Calls{});
    card_->set_jack_plugged(false);
    EXPECT_EQ(poll(), Calls{"headphones 0"});
    EXPECT_EQ(poll(), Calls{});
    card_->set_jack_plugged(true);
    EXPECT_EQ(poll(), Calls{"headphones 1"});
    EXPECT_EQ(errors_.text(), "");
}

// A jack control missing at start reads as unplugged and writes one line naming the control and
// card; finding it later does not write again.
TEST_F(SoundCardControls, AJackControlThatAppearsLaterIsFound) {
    insert_card();
    start();
    EXPECT_EQ(listener_.calls, (Calls{"routed 1", "headphones 0"}));
    EXPECT_EQ(errors_.text(), std::string(kJackLine) +
                                  " (\"Headphone Jack\" on card 0: No such file or directory)\n");
    EXPECT_EQ(poll(), Calls{});
    card_->add_jack();
    card_->set_jack_plugged(true);
    EXPECT_EQ(poll(), Calls{"headphones 1"});
    EXPECT_EQ(errors_.lines_with(kJackLine), 1);
}

// A card that goes counts as unplugged and writes the jack line once for each time it goes, as the
// count of 2 shows; its return adds no line.
TEST_F(SoundCardControls, ACardThatComesAndGoesIsFollowed) {
    start();
    EXPECT_EQ(listener_.calls, (Calls{"routed 1", "headphones 0"}));
    EXPECT_EQ(errors_.lines_with(kJackLine), 1) << "no card 0";
    EXPECT_EQ(poll(), Calls{});
    insert_card().add_jack();
    card_->set_jack_plugged(true);
    EXPECT_EQ(poll(), Calls{"headphones 1"});
    card_->set_present(false);
    EXPECT_EQ(poll(), Calls{"headphones 0"}) << "a card that went counts as unplugged";
    EXPECT_EQ(poll(), Calls{});
    EXPECT_EQ(errors_.lines_with(kJackLine), 2);
    card_->set_present(true);
    EXPECT_EQ(poll(), Calls{"headphones 1"});
    EXPECT_EQ(errors_.lines_with(kJackLine), 2);
}

// Not routed is what the listener starts with, so the first reading tells only the jack. When both
// change, one poll tells the jack before the routing.
TEST_F(SoundCardControls, TheRoutingElementIsToldWhenItChanges) {
    insert_card(SoundCard::Kind::function_element).add_jack();
    start(kRoutingElement);
    EXPECT_EQ(listener_.calls, Calls{"headphones 0"}) << "not routed, as the listener starts";
    card_->set_function_item(1);
    card_->set_jack_plugged(true);
    EXPECT_EQ(poll(), (Calls{"headphones 1", "routed 1"})) << "both in one poll";
    EXPECT_EQ(poll(), Calls{});
    card_->set_function_item(0);
    EXPECT_EQ(poll(), Calls{"routed 0"});
    EXPECT_EQ(errors_.text(), "");
}

// A card with another element but not the routing one reads as not routed and writes the routing
// line once, not again on later polls.
TEST_F(SoundCardControls, AMissingRoutingElementCountsAsNotRouted) {
    insert_card(SoundCard::Kind::other_element).add_jack();
    start(kRoutingElement);
    EXPECT_EQ(listener_.calls, Calls{"headphones 0"});
    EXPECT_EQ(errors_.lines_with(kRoutingLine), 1) << errors_.text();
    EXPECT_EQ(poll(), Calls{});
    EXPECT_EQ(errors_.lines_with(kRoutingLine), 1);
}

// A 20 ms interval lets the monitor's own timer run the poll; the wait allows up to 5 s for the
// plug to be told.
TEST_F(SoundCardControls, ThePollRunsByItself) {
    insert_card().add_jack();
    start({}, 20ms);
    card_->set_jack_plugged(true);
    EXPECT_TRUE(sim::wait_until(
        [&] {
            return listener_.calls == Calls{"routed 1", "headphones 0", "headphones 1"};
        },
        5s))
        << testing::PrintToString(listener_.calls);
    EXPECT_TRUE(monitor_->polling());
}

// The playback line, followed in the tests by the missing path and its error in parentheses.
constexpr const char *kPlaybackLine =
    "kesad: ERROR: Unable to read the sound card's playback state: taking no audio";

// Playback read from the sound folder; the card has no controls to read (no jack control
// named, no routing element).
class SoundCardPlayback : public testing::Test {
  protected:
    // The jack control names only the card, with an empty control, and no routing element is
    // given, so only playback is left to read. The two start readings are cleared so tests see
    // playback calls alone.
    void start(const std::string &card = "0") {
        monitor_ = std::make_unique<kesa::SoundCardMonitor>(
            listener_, kesa::CardControlName{card, ""}, kesa::CardControlName{},
            kesa::CardPlayback(asound_.path(), card), 1h);
        monitor_->start();
        listener_.calls.clear(); // "headphones 0" and "routed 1": no controls
    }
    // Clears first, so the result is exactly what this poll told.
    Calls poll() {
        listener_.calls.clear();
        monitor_->poll();
        return listener_.calls;
    }

    sim::TempDir folder_;
    // Kept inside folder_ and declared after it, so it is destroyed before the folder.
    sim::AsoundFolder asound_{folder_.path() / "asound"};
    mainline::StderrCapture errors_;
    mainline::RecordingListener listener_;
    std::unique_ptr<kesa::SoundCardMonitor> monitor_;
};

// A change of the card's substreams, and whether the card then plays.
struct PlaybackRow {
    const char *name;
    const char *card; // as the configuration names it
    // Applied to the sound folder between the first poll and the second.
    std::function<void(sim::AsoundFolder &)> change;
    bool plays;
};

// std::function cannot be printed, so gtest prints a row by its name instead.
void PrintTo(const PlaybackRow &row, std::ostream *out) {
    *out << row.name;
}

class PlaybackStates : public SoundCardPlayback, public testing::WithParamInterface<PlaybackRow> {};

// A closed substream is silent, which the listener already assumes, so the first poll tells
// nothing; the third poll checks that an unchanged state is not told again.
TEST_P(PlaybackStates, OnlyARunningPlaybackSubstreamPlays) {
    start(GetParam().card);
    EXPECT_EQ(poll(), Calls{}) << "closed: silent, as the listener starts";
    GetParam().change(asound_);
    EXPECT_EQ(poll(), GetParam().plays ? Calls{"sink running 1"} : Calls{});
    EXPECT_EQ(poll(), Calls{});
    EXPECT_EQ(errors_.text(), "");
}

// Captures by value, so the returned change stays valid in the static table; by default it changes
// substream 0 of pcm0p.
auto state_of(const char *state, const char *device = "pcm0p", unsigned substream = 0) {
    return [=](sim::AsoundFolder &asound) { asound.set_state(state, device, substream); };
}

// Only a RUNNING state on a playback device plays, on any substream or device; every other state,
// a running capture device (pcm0c), or no playback device at all stays silent.
const PlaybackRow kPlaybackRows[] = {
    {"running", "0", state_of("RUNNING"), true},
    {"running_on_a_card_named_by_id", "Handset", state_of("RUNNING"), true},
    {"second_substream_running", "0", state_of("RUNNING", "pcm0p", 1), true},
    {"second_device_running", "0", state_of("RUNNING", "pcm1p"), true},
    {"second_substream_prepared", "0", state_of("PREPARED", "pcm0p", 1), false},
    {"setup", "0", state_of("SETUP"), false},
    {"prepared", "0", state_of("PREPARED"), false},
    {"paused", "0", state_of("PAUSED"), false},
    {"draining", "0", state_of("DRAINING"), false},
    {"xrun", "0", state_of("XRUN"), false},
    {"capture_running", "0", state_of("RUNNING", "pcm0c"), false},
    {"no_playback_substream", "0", [](sim::AsoundFolder &asound) { asound.remove_devices(); },
     false},
};

INSTANTIATE_TEST_SUITE_P(SoundCardPlayback, PlaybackStates, testing::ValuesIn(kPlaybackRows),
                         [](const testing::TestParamInfo<PlaybackRow> &info) {
                             return std::string(info.param.name);
                         });

// Playback stops being told only when no substream runs: stopping one of two tells nothing, and
// "sink running 0" comes when the second closes.
TEST_F(SoundCardPlayback, PlaybackIsToldWhenItStartsAndStops) {
    asound_.set_playing(true);
    start();
    EXPECT_EQ(poll(), Calls{});
    asound_.set_state("RUNNING", "pcm0p", 1);
    asound_.set_playing(false);
    EXPECT_EQ(poll(), Calls{}) << "the second substream still runs";
    asound_.set_state("closed", "pcm0p", 1);
    EXPECT_EQ(poll(), Calls{"sink running 0"});
    asound_.set_playing(true);
    EXPECT_EQ(poll(), Calls{"sink running 1"});
    EXPECT_EQ(errors_.text(), "");
}

// A card folder that goes reads as silent and writes one line naming its path; the next poll
// repeats neither. When the folder comes back it plays again, and losing it once more writes a
// second line.
TEST_F(SoundCardPlayback, ACardThatGoesIsSilentAndReportedOnceEachTime) {
    asound_.set_playing(true);
    start();
    const std::filesystem::path card = asound_.path() / "card0";
    std::filesystem::rename(card, asound_.path() / "card0.gone");
    EXPECT_EQ(poll(), Calls{"sink running 0"});
    EXPECT_EQ(poll(), Calls{});
    EXPECT_EQ(errors_.text(),
              std::string(kPlaybackLine) + " (" + card.string() + ": No such file or directory)\n");
    std::filesystem::rename(asound_.path() / "card0.gone", card);
    EXPECT_EQ(poll(), Calls{"sink running 1"});
    std::filesystem::remove_all(card);
    EXPECT_EQ(poll(), Calls{"sink running 0"});
    EXPECT_EQ(errors_.lines_with(kPlaybackLine), 2);
}

// Card 7 has no folder, so the start tells only the two control readings, since silent is already
// the listener's start, and writes the playback line once naming that path.
TEST_F(SoundCardPlayback, AMissingCardIsReportedAtStart) {
    monitor_ = std::make_unique<kesa::SoundCardMonitor>(
        listener_, kesa::CardControlName{"7", ""}, kesa::CardControlName{},
        kesa::CardPlayback(asound_.path(), "7"), 1h);
    monitor_->start();
    EXPECT_EQ(listener_.calls, (Calls{"headphones 0", "routed 1"})) << "silent, as it starts";
    EXPECT_EQ(errors_.lines_with(kPlaybackLine), 1) << errors_.text();
    EXPECT_NE(errors_.text().find("/card7: No such file or directory"), std::string::npos);
}

} // namespace
