// What only the mainline profile has: services that are missing at start or restart, a second
// modem, a radio switch added later, a USB port that is a charger, and the settings (the RDS
// texts too) kept in the state file across a restart.
#include "profile_fixture.h"

#include <fstream>

namespace {

using namespace e2e;
using sim::CallState;
using sim::Handset;

class Mainline : public ProfileHandset {
  public:
    bool power_becomes(std::int64_t level) {
        return sim::wait_until(
            [&] {
                std::vector<std::int64_t> writes = chip().power_writes();
                return !writes.empty() && writes.back() == level;
            },
            10s);
    }
    bool startable_becomes(const std::string &text) {
        return sim::wait_until([&] { return startable() == text; }, 10s);
    }
    /* The watch of a service tells its absence soon after the start, not before the daemon
     * serves. */
    std::size_t lines_saying(const std::string &text) {
        sim::wait_until([&] { return count_of(text) > 0; }, 10s);
        return count_of(text);
    }
    std::size_t count_of(const std::string &text) {
        std::string messages = handset().daemon_stderr();
        std::size_t count = 0;
        for (auto at = messages.find(text); at != std::string::npos;
             at = messages.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
};

struct MainlineRow {
    const char *name;
    std::function<void(Handset &)> before_start;
    std::function<void(Mainline &)> check;
};

void PrintTo(const MainlineRow &row, std::ostream *out) {
    *out << row.name;
}

class MainlineCases : public Mainline, public ::testing::TestWithParam<MainlineRow> {};

TEST_P(MainlineCases, Run) {
    start(sim::Profile::mainline, {}, GetParam().before_start);
    GetParam().check(*this);
}

const MainlineRow kRows[] = {
    /* Taken as no charger, said once; followed from when it comes. */
    {"upower_absent_at_start", [](Handset &h) { h.upower().stop(); },
     [](Mainline &t) {
         EXPECT_EQ(t.lines_saying("No power service: taking no charger"), 1u)
             << t.handset().daemon_stderr();
         t.switch_on();
         EXPECT_TRUE(t.power_becomes(120));
         ASSERT_TRUE(t.handset().upower().start());
         ASSERT_FALSE(t.handset().upower().add_line_power("AC", true).empty());
         EXPECT_TRUE(t.power_becomes(117));
     }},
    /* Gone: no charger; back: its charger is followed again. */
    {"upower_restarted", nullptr,
     [](Mainline &t) {
         t.switch_on();
         t.hands().charger(true);
         ASSERT_TRUE(t.power_becomes(117));
         t.handset().upower().stop();
         ASSERT_TRUE(t.power_becomes(120));
         ASSERT_TRUE(t.handset().upower().start());
         ASSERT_FALSE(t.handset().upower().add_line_power("AC", false).empty());
         t.chip().forget();
         t.hands().charger(true);
         EXPECT_TRUE(t.power_becomes(117));
         EXPECT_EQ(t.state(), "enabled");
     }},
    {"modem_manager_absent_at_start", [](Handset &h) { h.modem_manager().stop(); },
     [](Mainline &t) {
         EXPECT_EQ(t.lines_saying("No modem service: taking no call"), 1u)
             << t.handset().daemon_stderr();
         t.switch_on();
         sim::FakeModemManager &modems = t.handset().modem_manager();
         ASSERT_TRUE(modems.start());
         std::string modem = modems.add_modem();
         std::string call = modems.add_call(modem, CallState::active);
         t.expect_only({signal("Changed"), info("0")});
         ASSERT_TRUE(modems.remove_call(call));
         t.expect_only({signal("Changed"), info("1")});
     }},
    /* A call of a service that went is no call; the service back, its calls count again. */
    {"modem_manager_restarted", nullptr,
     [](Mainline &t) {
         t.switch_on();
         t.hands().call(true);
         t.expect_only({signal("Changed"), info("0")});
         sim::FakeModemManager &modems = t.handset().modem_manager();
         modems.stop();
         t.expect_only({signal("Changed"), info("1")});
         ASSERT_TRUE(modems.start());
         modems.add_call(modems.add_modem(), CallState::ringing_in);
         t.expect_only({signal("Changed"), info("0")});
     }},
    {"second_modem_with_a_call", nullptr,
     [](Mainline &t) {
         t.switch_on();
         sim::FakeModemManager &modems = t.handset().modem_manager();
         std::string call = modems.add_call(modems.add_modem(), CallState::ringing_in);
         t.expect_only({signal("Changed"), info("0")});
         ASSERT_TRUE(modems.set_call_state(call, CallState::held));
         t.expect_only({});
         ASSERT_TRUE(modems.set_call_state(call, CallState::terminated));
         t.expect_only({signal("Changed"), info("1")});
     }},
    /* Every switch blocked is offline; one more, unblocked, is not. */
    {"radio_switch_added_later", nullptr,
     [](Mainline &t) {
         t.hands().offline(true);
         ASSERT_TRUE(t.startable_becomes("Device is in offline mode"));
         sim::RadioSwitch &wwan = t.handset().mainline().add_radio_switch("wwan");
         ASSERT_TRUE(t.startable_becomes("true"));
         t.switch_on();
         wwan.block(false, true); /* by hardware */
         t.expect_only({signal("Changed"), info("0")});
         EXPECT_EQ(t.startable(), "Device is in offline mode");
     }},
    /* A dedicated charger's port is no host; a host's port, also a charging one, is. */
    {"usb_supply_on_a_charger", nullptr,
     [](Mainline &t) {
         sim::PowerSupply &usb = t.handset().power_supply();
         usb.set_online(true, "SDP");
         ASSERT_TRUE(t.startable_becomes("Usb device is connected"));
         usb.set_online(true, "DCP");
         ASSERT_TRUE(t.startable_becomes("true"));
         t.switch_on();
         usb.set_online(true, "CDP");
         t.expect_only({signal("Error", {"kesa_ni_usb_error"}), signal("Changed"), info("0")});
     }},
};

INSTANTIATE_TEST_SUITE_P(Mainline, MainlineCases, ::testing::ValuesIn(kRows), kRowName);

// Audio heard from an audio server (audio-source=audio-server), with no routing element
// configured: playback into the default sink or the configured one.
struct AudioRow {
    const char *name;
    const char *configuration;
    const char *added_sink; // before the daemon starts; nullptr: none
    const char *played_sink;
    bool kept_on; // not switched off while it plays
};

void PrintTo(const AudioRow &row, std::ostream *out) {
    *out << row.name;
}

class MainlineAudio : public Mainline, public ::testing::TestWithParam<AudioRow> {};

TEST_P(MainlineAudio, PlaybackKeepsTheTransmitterOnOnlyOnItsSink) {
    const AudioRow &row = GetParam();
    sim::HandsetOptions options;
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    options.configuration = row.configuration;
    configure_routing = false;
    start(sim::Profile::mainline, options, [&](Handset &h) {
        if (row.added_sink != nullptr) {
            h.audio().add_sink(row.added_sink);
        }
    });
    Handset &h = handset();
    h.audio().start_playing(row.played_sink);
    ASSERT_TRUE(h.audio().wait_for_sink_state("RUNNING", 10s, row.played_sink));
    switch_on();
    if (row.kept_on) {
        /* Well past the switch-off time: nothing announced; silent, it is switched off. */
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            sim::wait_until([&] { return std::chrono::steady_clock::now() - start > 4s; }, 6s));
        EXPECT_TRUE(h.client().events().empty()) << described(h.client().events()).front();
        h.audio().stop_playing();
    }
    ASSERT_TRUE(h.client().wait_for_events(2, 20s));
    EXPECT_EQ(described(h.client().events()), described({signal("Changed"), info("0")}));
}

#define FROM_THE_AUDIO_SERVER "[sound-card]\naudio-source=audio-server\n"
const AudioRow kAudioRows[] = {
    {"no_routing_element_default_sink", FROM_THE_AUDIO_SERVER, nullptr, sim::PulseServer::kSinkName,
     true},
    {"configured_sink", FROM_THE_AUDIO_SERVER "[audio-server]\nsink=sink.other\n", "sink.other",
     "sink.other", true},
    {"a_sink_other_than_the_configured_one",
     FROM_THE_AUDIO_SERVER "[audio-server]\nsink=sink.other\n", "sink.other",
     sim::PulseServer::kSinkName, false},
};
#undef FROM_THE_AUDIO_SERVER

INSTANTIATE_TEST_SUITE_P(Mainline, MainlineAudio, ::testing::ValuesIn(kAudioRows), kRowName);

// Audio heard from the kernel (the default): the card's substreams changed in the sound folder
// while the transmitter is suspended for silence. A change that plays brings it back; one that
// does not is read and changes nothing.
struct KernelAudioRow {
    const char *name;
    const char *configuration;
    std::function<void(sim::AsoundFolder &)> change;
    bool plays;
};

void PrintTo(const KernelAudioRow &row, std::ostream *out) {
    *out << row.name;
}

class MainlineKernelAudio : public Mainline, public ::testing::TestWithParam<KernelAudioRow> {};

TEST_P(MainlineKernelAudio, OnlyARunningPlaybackSubstreamOfTheCardResumes) {
    const KernelAudioRow &row = GetParam();
    sim::HandsetOptions options;
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    options.configuration = row.configuration;
    configure_routing = false;
    start(sim::Profile::mainline, options);
    Handset &h = handset();
    EXPECT_FALSE(h.audio().running()) << "no audio server unless configured";
    switch_on();
    ASSERT_TRUE(h.client().wait_for_events(2, 20s)) << "silent: switched off";
    EXPECT_EQ(described(h.client().events()), described({signal("Changed"), info("0")}));
    h.client().clear();
    row.change(h.asound());
    if (row.plays) {
        ASSERT_TRUE(h.client().wait_for_events(2, 20s));
        EXPECT_EQ(described(h.client().events()), described({signal("Changed"), info("1")}));
        EXPECT_EQ(state(), "enabled");
    } else {
        ASSERT_TRUE(card_polled());
        EXPECT_TRUE(h.client().events().empty()) << described(h.client().events()).front();
        EXPECT_EQ(state(), "disabled");
    }
    EXPECT_EQ(h.daemon_stderr().find("playback state"), std::string::npos) << h.daemon_stderr();
}

const KernelAudioRow kKernelAudioRows[] = {
    {"card_named_by_id", "[sound-card]\ncard=Handset\n",
     [](sim::AsoundFolder &asound) { asound.set_playing(true); }, true},
    {"second_substream", "",
     [](sim::AsoundFolder &asound) { asound.set_state("RUNNING", "pcm0p", 1); }, true},
    {"prepared_not_running", "", [](sim::AsoundFolder &asound) { asound.set_state("PREPARED"); },
     false},
    {"card_without_playback_substream", "",
     [](sim::AsoundFolder &asound) { asound.remove_devices(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Mainline, MainlineKernelAudio, ::testing::ValuesIn(kKernelAudioRows),
                         kRowName);

class MainlineMissingCard : public Mainline, public ::testing::Test {};

/* The switch-off comes after 50 s of the daemon's time, some fifty polls. */
TEST_F(MainlineMissingCard, IsReportedOnceAndHeardAsSilence) {
    sim::HandsetOptions options;
    options.time_speedup = "+0 x20";
    options.configuration = "[sound-card]\ncard=5\n";
    configure_routing = false;
    start(sim::Profile::mainline, options);
    switch_on();
    ASSERT_TRUE(handset().client().wait_for_events(2, 20s)) << "silent: switched off";
    EXPECT_EQ(count_of("Unable to read the sound card's playback state: taking no audio (" +
                       (handset().asound().path() / "card5").string() +
                       ": No such file or directory)"),
              1u)
        << handset().daemon_stderr();
}

class MainlineSettings : public Mainline, public ::testing::Test {};

std::string state_file_text(Handset &handset) {
    std::ifstream file(handset.folder() / "state" / "state");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(MainlineSettings, SurviveARestartThroughTheStateFile) {
    start(sim::Profile::mainline);
    switch_on();
    ASSERT_EQ(set_uint(handset(), "frequency", 100500), "ok");
    ASSERT_TRUE(sim::wait_until(
        [&] {
            std::string text = state_file_text(handset());
            return text.find("frequency=100500\n") != std::string::npos &&
                   text.find("enabled=true\n") != std::string::npos;
        },
        5s))
        << state_file_text(handset());
    handset().stop_daemon();
    ASSERT_TRUE(handset().wait_for_daemon_exit(10s));
    ASSERT_TRUE(handset().start_and_wait_until_serving()) << handset().daemon_stderr();
    EXPECT_EQ(get_uint(handset(), "frequency"), 100500u);
    EXPECT_EQ(handset().daemon_stderr().find("No state file"), std::string::npos)
        << handset().daemon_stderr();
    ASSERT_EQ(set_string(handset(), "state", "enabled"), "ok");
    EXPECT_TRUE(chip().tuned_to(100500));
}

// The RDS texts come back after a restart, in the properties as set and on the modulator,
// whatever characters they hold.
TEST_F(MainlineSettings, RdsTextsSurviveARestartThroughTheStateFile) {
    start(sim::Profile::mainline);
    const std::string name = "Kö=1";
    const std::string text = " News\nline=2 \\ 5€ ";
    ASSERT_EQ(set_string(handset(), "rds_ps", name.c_str()), "ok");
    ASSERT_EQ(set_string(handset(), "rds_text", text.c_str()), "ok");
    ASSERT_TRUE(sim::wait_until(
        [&] {
            std::string kept = state_file_text(handset());
            return kept.find("rds_station_name=") != std::string::npos &&
                   kept.find("rds_text=") != std::string::npos;
        },
        5s))
        << state_file_text(handset());
    handset().stop_daemon();
    ASSERT_TRUE(handset().wait_for_daemon_exit(10s));
    ASSERT_TRUE(handset().start_and_wait_until_serving()) << handset().daemon_stderr();
    EXPECT_EQ(get_string(handset(), "rds_ps"), name);
    EXPECT_EQ(get_string(handset(), "rds_text"), text);
    EXPECT_EQ(chip().station_name(), "K\x97=1");
    EXPECT_EQ(chip().radio_text(), " News line=2 \\ 5\xA9");
    EXPECT_EQ(handset().daemon_stderr().find("damaged"), std::string::npos)
        << handset().daemon_stderr();
}

} // namespace
