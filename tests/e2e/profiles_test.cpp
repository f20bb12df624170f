// What the daemon does alike in both platform profiles (those this build has): the conditions that
// block and suspend the transmitter, the charger's power, and the audio that keeps it on. Each fact
// is changed where the profile's daemon reads it: the handset's services, or the kernel's devices
// and a current distribution's services.
#include "profile_fixture.h"

namespace {

using namespace e2e;
using sim::BusEvent;
using sim::PlatformHands;
using sim::Profile;

const auto kProfiles = ::testing::ValuesIn(built_profiles());

// A condition, and what the daemon does while it holds.
struct FactRow {
    const char *name;
    void (PlatformHands::*set)(bool);
    std::vector<BusEvent> raised_while_on;
    const char *startable; // while it holds
    const char *refusal;   // of a switch-on while it holds
    bool resumes;          // its end brings a transmitter it switched off back
};

const FactRow kFactRows[] = {
    {"headphones",
     &PlatformHands::headphones,
     {signal("Error", {"kesa_ni_cable_error"}), signal("Changed"), info("0")},
     "Headphones are connected",
     "Headphones are connected",
     true},
    {"usb_host",
     &PlatformHands::usb_host,
     {signal("Error", {"kesa_ni_usb_error"}), signal("Changed"), info("0")},
     "Usb device is connected",
     "Usb device is connected",
     true},
    {"call", &PlatformHands::call, {signal("Changed"), info("0")}, "true", "ok", true},
    /* Offline mode switches off for good. */
    {"offline",
     &PlatformHands::offline,
     {signal("Changed"), info("0")},
     "Device is in offline mode",
     "Device is in offline mode",
     false},
};

using FactParam = std::tuple<FactRow, Profile>;

class Facts : public ProfileHandset, public ::testing::TestWithParam<FactParam> {
  protected:
    const FactRow &row() { return std::get<0>(GetParam()); }
    Profile profile() { return std::get<1>(GetParam()); }
    void set(bool on) { (hands().*row().set)(on); }
    bool startable_becomes(const std::string &text) {
        return sim::wait_until([&] { return startable() == text; }, 10s);
    }
};

TEST_P(Facts, RaisedWhileOnSwitchesOffAndItsEndResumes) {
    start(profile());
    switch_on();
    set(true);
    expect_only(row().raised_while_on);
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(startable(), row().startable);
    set(false);
    if (row().resumes) {
        expect_only({signal("Changed"), info("1")});
        EXPECT_EQ(state(), "enabled");
    } else {
        ASSERT_TRUE(startable_becomes("true"));
        expect_only({});
        EXPECT_EQ(state(), "disabled");
    }
}

TEST_P(Facts, RaisedWhileOffOnlyRecordsTheFlag) {
    start(profile());
    set(true);
    ASSERT_TRUE(startable_becomes(row().startable)) << startable();
    expect_only({});
    EXPECT_EQ(state(), "disabled");
    set(false);
    ASSERT_TRUE(startable_becomes("true"));
    expect_only({});
    set(true);
    ASSERT_TRUE(startable_becomes(row().startable)) << startable();
    EXPECT_EQ(set_string(handset(), "state", "enabled"), row().refusal);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Facts,
                         ::testing::Combine(::testing::ValuesIn(kFactRows), kProfiles),
                         [](const ::testing::TestParamInfo<FactParam> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    profile_name(std::get<1>(info.param));
                         });

class BothProfiles : public ProfileHandset, public ::testing::TestWithParam<Profile> {};

const auto kProfileName = [](const ::testing::TestParamInfo<Profile> &info) {
    return std::string(profile_name(info.param));
};

TEST_P(BothProfiles, ResumeWaitsForEveryConditionThatSuspended) {
    start(GetParam());
    switch_on();
    hands().call(true);
    expect_only({signal("Changed"), info("0")});
    hands().headphones(true);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "Headphones are connected"; }, 10s));
    expect_only({});
    hands().call(false); /* headphones still in: nothing switches */
    expect_only({});
    EXPECT_EQ(state(), "disabled");
    hands().headphones(false);
    expect_only({signal("Changed"), info("1")});
    EXPECT_EQ(state(), "enabled");
}

TEST_P(BothProfiles, ACallEndingWhileOfflineAnnouncesARefusedResume) {
    start(GetParam());
    switch_on();
    hands().call(true);
    expect_only({signal("Changed"), info("0")});
    hands().offline(true);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "Device is in offline mode"; }, 10s));
    hands().call(false);
    expect_only({signal("Changed"), info("0")});
    EXPECT_EQ(state(), "disabled");
}

/* Several conditions at once: the refusal and the startable text rank them alike. */
TEST_P(BothProfiles, ConditionsRankAlike) {
    start(GetParam());
    hands().headphones(true);
    hands().usb_host(true);
    hands().offline(true);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "Usb device is connected"; }, 10s))
        << startable();
    EXPECT_EQ(set_string(handset(), "state", "enabled"), "Device is in offline mode");
    hands().usb_host(false);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "Headphones are connected"; }, 10s))
        << startable();
    hands().headphones(false);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "Device is in offline mode"; }, 10s))
        << startable();
    hands().offline(false);
    ASSERT_TRUE(sim::wait_until([&] { return startable() == "true"; }, 10s)) << startable();
    expect_only({});
}

TEST_P(BothProfiles, AChargerLowersThePowerOnAirOnly) {
    start(GetParam());
    auto power_becomes = [&](std::int64_t level) {
        return sim::wait_until(
            [&] {
                std::vector<std::int64_t> writes = chip().power_writes();
                return !writes.empty() && writes.back() == level;
            },
            10s);
    };
    hands().charger(true); /* off: the flag only */
    expect_only({});
    EXPECT_TRUE(chip().power_writes().empty());
    /* The mainline daemon hears the power service on a connection of its own, so the charger
     * may be taken in just after the switch-on: the last write is what counts. */
    switch_on();
    EXPECT_TRUE(power_becomes(charger_power(GetParam())))
        << ::testing::PrintToString(chip().power_writes());
    chip().forget();
    hands().charger(false);
    EXPECT_TRUE(power_becomes(on_air_power(GetParam())));
    chip().forget();
    hands().charger(true);
    EXPECT_TRUE(power_becomes(charger_power(GetParam())));
    expect_only({});
    EXPECT_EQ(state(), "enabled");
}

INSTANTIATE_TEST_SUITE_P(Profiles, BothProfiles, kProfiles, kProfileName);

// Audio before switching on, and what the automatic switch-off of a silent transmitter does.
struct AudioRow {
    const char *name;
    bool routed;  // the card sends audio to the transmitter
    bool playing; // the transmitter's sink runs
    bool kept_on; // not switched off while so
};

const AudioRow kAudioRows[] = {
    {"silence", true, false, false},
    {"playback_not_routed", false, true, false},
    {"routed_playback", true, true, true},
};

using AudioParam = std::tuple<AudioRow, Profile>;

class Audio : public ProfileHandset, public ::testing::TestWithParam<AudioParam> {};

TEST_P(Audio, OnlyRoutedPlaybackKeepsTheTransmitterFromSwitchingOff) {
    const auto &[row, profile] = GetParam();
    sim::HandsetOptions options;
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    start(profile, options);
    sim::Handset &h = handset();
    hands().routing(row.routed);
    if (row.playing) {
        hands().audio(true);
    }
    switch_on();
    if (row.kept_on) {
        /* Well past the switch-off time: nothing announced. */
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            sim::wait_until([&] { return std::chrono::steady_clock::now() - start > 4s; }, 6s));
        EXPECT_TRUE(h.client().events().empty()) << described(h.client().events()).front();
        EXPECT_EQ(state(), "enabled");
        hands().routing(false); /* now silent on air: switched off in its turn */
    }
    ASSERT_TRUE(h.client().wait_for_events(2, 20s));
    EXPECT_EQ(described(h.client().events()), described({signal("Changed"), info("0")}));
    h.client().clear();
    EXPECT_EQ(state(), "disabled");
    /* Sound played into the transmitter brings it back within the resume window. */
    if (row.playing) {
        hands().audio(false);
        ASSERT_TRUE(card_polled()) << "the stop is news to the daemon, so the start is too";
    }
    hands().audio(true);
    ASSERT_TRUE(h.client().wait_for_events(2, 20s));
    EXPECT_EQ(described(h.client().events()), described({signal("Changed"), info("1")}));
    EXPECT_EQ(state(), "enabled");
}

INSTANTIATE_TEST_SUITE_P(Profiles, Audio,
                         ::testing::Combine(::testing::ValuesIn(kAudioRows), kProfiles),
                         [](const ::testing::TestParamInfo<AudioParam> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    profile_name(std::get<1>(info.param));
                         });

} // namespace
