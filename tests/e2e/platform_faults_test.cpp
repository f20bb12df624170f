// Platform services that go away and come back while the transmitter is on: HAL, mode
// control, battery, SystemInfo, the policy daemon, PulseAudio and gconfd. After each one's
// restart the daemon still serves, keeps its settings and follows every service again.
#include "e2e_support.h"

#include <algorithm>
#include <csignal>

namespace {

using namespace e2e;
using sim::Handset;

const char *kTones[] = {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"};
const std::vector<std::string> kChirp = {"1760", "6750", "2000", "50"};
const std::vector<std::string> kSilence = {"0", "0", "0", "0"};

/* One platform service: how it goes away and how it comes back. The fake bus services go
 * away by closing their connection, which the bus treats as the end of the process. */
struct Service {
    const char *name;
    const char *bus_name; /* null: no bus name of its own (PulseAudio) */
    std::function<void(Handset &)> kill;
    std::function<bool(Handset &)> restart;
};

const Service kServices[] = {
    {"Hal", sim::FakeHal::kBusName, [](Handset &h) { h.hal().stop(); },
     [](Handset &h) { return h.hal().start(); }},
    {"ModeControl", sim::FakeModeControl::kBusName, [](Handset &h) { h.mode_control().stop(); },
     [](Handset &h) { return h.mode_control().start(); }},
    {"Battery", sim::FakeBattery::kBusName, [](Handset &h) { h.battery().stop(); },
     [](Handset &h) { return h.battery().start(); }},
    {"SystemInfo", sim::FakeSystemInfo::kBusName, [](Handset &h) { h.system_info().stop(); },
     [](Handset &h) { return h.system_info().start(); }},
    {"PolicyDaemon", sim::FakePolicyDaemon::kBusName, [](Handset &h) { h.policy().stop(); },
     [](Handset &h) { return h.policy().start() && h.policy().take_name(); }},
    {"PulseAudio", nullptr, [](Handset &h) { h.audio().kill(); },
     [](Handset &h) {
         h.audio().start();
         return h.audio().running();
     }},
    {"Gconfd", "org.gnome.GConf", [](Handset &h) { h.session_bus().stop_gconf_daemon(); },
     [](Handset &h) { return h.session_bus().start_gconf_daemon(); }},
};

/* Test names and failure messages show the service by name. */
void PrintTo(const Service &service, std::ostream *out) {
    *out << service.name;
}

std::vector<std::string> tones(Handset &handset) {
    std::vector<std::string> values;
    for (const char *tone : kTones) {
        values.push_back(handset.chip().text(tone));
    }
    return values;
}

class PlatformFaults : public ::testing::TestWithParam<Service> {
  protected:
    /* On the air with settings of the user's own, the policy daemon on the bus. */
    void SetUp() override {
        ASSERT_SERVING(handset);
        ASSERT_TRUE(handset.policy().take_name());
        ASSERT_EQ(set_uint(handset, "frequency", 95500), "ok");
        ASSERT_EQ(set_string(handset, "rds_ps", "Fault"), "ok");
        ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
        ASSERT_TRUE(sim::wait_until([&] { return tones(handset) == kChirp; }, 10s));
        settle();
    }

    /* Waits until the announcements of what happened so far have arrived, then forgets them:
     * a sentinel Set's reply comes before its own "Changed", so a "Changed" seen after that
     * reply is the sentinel's, not a late one of an earlier change. */
    void settle() {
        handset.client().set_async_recorded("frequency",
                                            g_variant_new_uint32(*get_uint(handset, "frequency")));
        ASSERT_TRUE(sim::wait_until(
            [&] {
                const auto &events = handset.client().events();
                auto reply = std::find(events.begin(), events.end(), reply_ok("frequency"));
                return reply != events.end() &&
                       std::find(reply, events.end(), signal("Changed")) != events.end();
            },
            10s));
        handset.client().clear();
    }

    /* The events that `act` causes, in order, and nothing else before a sentinel Set. */
    std::vector<std::string> events_of(const std::function<void()> &act, std::size_t count) {
        handset.client().clear();
        act();
        handset.client().wait_for_events(count, 10s);
        std::vector<std::string> seen = described(handset.client().events());
        settle();
        return seen;
    }

    void expect_serving_with_the_settings() {
        EXPECT_EQ(get_string(handset, "state"), "enabled");
        EXPECT_EQ(get_uint(handset, "frequency"), 95500u);
        EXPECT_EQ(get_string(handset, "rds_ps"), "Fault");
        EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey), 95500);
        EXPECT_EQ(set_uint(handset, "frequency", 100000), "ok");
        EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey), 100000);
        EXPECT_EQ(handset.radio().last_frequency(), 1600u) << "100 MHz reached the tuner";
    }

    void expect_headphones_and_calls_suspend_and_resume() {
        auto plug = [&](bool in) {
            handset.hal().set_jack_types(in ? std::vector<std::string>{"headphone"}
                                            : std::vector<std::string>{});
            ASSERT_TRUE(handset.hal().emit_jack_condition("ButtonPressed", "jack"));
        };
        EXPECT_EQ(
            events_of([&] { plug(true); }, 3),
            described({signal("Error", {"kesa_ni_cable_error"}), signal("Changed"), info("0")}));
        EXPECT_EQ(events_of([&] { plug(false); }, 2), described({signal("Changed"), info("1")}));
        auto call = [&](const char *state) {
            ASSERT_TRUE(handset.mode_control().emit_call_state(state, "voice"));
        };
        EXPECT_EQ(events_of([&] { call("active"); }, 2), described({signal("Changed"), info("0")}));
        EXPECT_EQ(events_of([&] { call("none"); }, 2), described({signal("Changed"), info("1")}));
        EXPECT_EQ(get_string(handset, "state"), "enabled");
    }

    void expect_the_charger_to_lower_the_power() {
        handset.chip().reset("power_level");
        ASSERT_TRUE(handset.battery().emit_charger_connected());
        EXPECT_TRUE(
            sim::wait_until([&] { return handset.chip().text("power_level") == "125"; }, 10s))
            << handset.chip().text("power_level");
        ASSERT_TRUE(handset.battery().emit_charger_disconnected());
        EXPECT_TRUE(
            sim::wait_until([&] { return handset.chip().text("power_level") == "150"; }, 10s))
            << handset.chip().text("power_level");
    }

    void expect_the_chirp_to_follow_playback() {
        EXPECT_TRUE(sim::wait_until([&] { return tones(handset) == kChirp; }, 20s))
            << "the chirp came back";
        handset.sound_card().set_function_item(1);
        handset.audio().start_playing();
        EXPECT_TRUE(sim::wait_until([&] { return tones(handset) == kSilence; }, 20s))
            << "playback silenced the chirp";
        handset.audio().stop_playing();
        EXPECT_TRUE(sim::wait_until([&] { return tones(handset) == kChirp; }, 20s))
            << "the chirp came back after playback";
    }

    void expect_the_policy_daemon_to_hear_info() {
        auto leave_and_come_back = [&] {
            ASSERT_TRUE(handset.policy().release_name());
            ASSERT_TRUE(handset.policy().take_name());
        };
        EXPECT_EQ(events_of(leave_and_come_back, 2), described({info("1"), info("1")}))
            << "one notice when the policy daemon left, one when it came";
    }

    Handset handset;
};

TEST_P(PlatformFaults, RestartedServiceIsFollowedAgain) {
    const Service &service = GetParam();
    service.kill(handset);
    if (service.bus_name != nullptr) {
        /* Once the bus has dropped the name, it has told the daemon so before it passes on
         * the Get below: the daemon has seen the service go before it comes back. gconfd-2
         * lives on the session bus. */
        sim::PrivateBus &bus = std::string_view(service.name) == "Gconfd" ? handset.session_bus()
                                                                          : handset.system_bus();
        ASSERT_TRUE(sim::wait_until(
            [&] { return !sim::name_owner_pid(bus.connection(), service.bus_name); }, 10s));
    }
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    ASSERT_TRUE(service.restart(handset)) << service.name << " did not come back";
    settle();
    expect_serving_with_the_settings();
    expect_headphones_and_calls_suspend_and_resume();
    expect_the_charger_to_lower_the_power();
    expect_the_chirp_to_follow_playback();
    expect_the_policy_daemon_to_hear_info();
    EXPECT_TRUE(handset.daemon_process()->running());
}

INSTANTIATE_TEST_SUITE_P(EachService, PlatformFaults, ::testing::ValuesIn(kServices),
                         [](const ::testing::TestParamInfo<Service> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
