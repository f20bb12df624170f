// Headphones and routing, from the controls of a sound card emulated under umockdev.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "devices/alsa_config.h"
#include "devices/sound_card.h"
#include "devices/testbed.h"
#include "monitors/mainline/sound_card_monitor.h"
#include "recording_listener.h"
#include "stderr_capture.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using sim::SoundCard;

constexpr const char *kJackLine = "kesad: ERROR: Unable to read the headphone jack control";
constexpr const char *kRoutingLine =
    "kesad: ERROR: Unable to read the mixer element for the transmitter";
const kesa::CardControlName kRoutingElement{"0", std::string(SoundCard::kFunctionElement)};

class SoundCardControls : public testing::Test {
  protected:
    SoundCardControls() {
        g_setenv("ALSA_CONFIG_PATH", sim::write_alsa_config(folder_.path().string()).c_str(), TRUE);
    }
    ~SoundCardControls() override {
        monitor_.reset(); // closes the card before its node goes
        card_.reset();
        snd_config_update_free_global();
        g_unsetenv("ALSA_CONFIG_PATH");
    }
    SoundCard &insert_card(SoundCard::Kind kind = SoundCard::Kind::no_elements) {
        card_ = std::make_unique<SoundCard>(testbed_, kind);
        return *card_;
    }
    // The poll is left to the test unless an interval is given.
    void start(kesa::CardControlName routing = {}, std::chrono::milliseconds interval = 1h) {
        monitor_ = std::make_unique<kesa::SoundCardMonitor>(listener_, kesa::kDefaultJackControl,
                                                            std::move(routing), interval);
        monitor_->start();
    }
    // What one poll told.
    Calls poll() {
        std::size_t before = listener_.calls.size();
        monitor_->poll();
        return Calls(listener_.calls.begin() + static_cast<std::ptrdiff_t>(before),
                     listener_.calls.end());
    }

    sim::TempDir folder_;
    sim::Testbed testbed_;
    std::unique_ptr<SoundCard> card_;
    mainline::StderrCapture errors_;
    mainline::RecordingListener listener_;
    std::unique_ptr<kesa::SoundCardMonitor> monitor_;
};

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

TEST_F(SoundCardControls, AMissingRoutingElementCountsAsNotRouted) {
    insert_card(SoundCard::Kind::other_element).add_jack();
    start(kRoutingElement);
    EXPECT_EQ(listener_.calls, Calls{"headphones 0"});
    EXPECT_EQ(errors_.lines_with(kRoutingLine), 1) << errors_.text();
    EXPECT_EQ(poll(), Calls{});
    EXPECT_EQ(errors_.lines_with(kRoutingLine), 1);
}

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

} // namespace
