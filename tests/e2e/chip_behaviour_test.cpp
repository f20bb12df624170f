// What the daemon does alike on the handset's chip and on a V4L2 modulator: start-up, tuning
// on the grid, the order of switching, RDS texts, the charger's power, muting while suspended,
// a refused write and the automatic switch-off.
#include "chip_under_test.h"
#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;
using sim::HandsetOptions;

// One row per chip, with the power levels the daemon is expected to write to it.
struct ChipCase {
    const char *name;
    sim::Chip chip;
    std::int64_t on_air_power;  // written while on air
    std::int64_t charger_power; // written while on air with a charger
};

void PrintTo(const ChipCase &row, std::ostream *out) {
    *out << row.name;
}

// Each test calls start() first; handset is declared before chip, so it is destroyed after the
// ChipUnderTest that refers to it.
class BothChips : public ::testing::TestWithParam<ChipCase> {
  protected:
    // Options arrive by value, so setting the row's chip leaves the caller's copy untouched.
    void start(HandsetOptions options = {}) {
        options.chip = GetParam().chip;
        handset = std::make_unique<Handset>(std::move(options));
        chip = std::make_unique<ChipUnderTest>(*handset);
        ASSERT_SERVING(*handset);
    }
    void switch_on() { ASSERT_EQ(set_string(*handset, "state", "enabled"), "ok"); }
    // An unreadable state yields "?", so comparisons fail with a visible value rather than an
    // empty optional.
    std::string state() { return get_string(*handset, "state").value_or("?"); }

    std::unique_ptr<Handset> handset;
    std::unique_ptr<ChipUnderTest> chip;
};

TEST_P(BothChips, StartsMutedOnTheStoredFrequencyWithTheDefaultTexts) {
    HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 90500;
    start(options);
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(get_uint(*handset, "frequency"), 90500u);
    // Exactly one mute write at start-up, and it mutes.
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{1});
    EXPECT_EQ(chip->tunings(), 0u) << "tuned only when switched on";
    EXPECT_EQ(chip->station_name(), "Kavri");
    EXPECT_EQ(chip->radio_text(), "");
    EXPECT_EQ(get_string(*handset, "rds_ps"), "Kavri   ");
    EXPECT_EQ(get_string(*handset, "rds_text"), " ");
}

// 90550 is 2450 above the band start 88100, not a multiple of the 100 step, so the daemon uses
// 88100 and writes it back to GConf.
TEST_P(BothChips, AStoredFrequencyOffTheGridFallsBackToTheBandStart) {
    HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 90550;
    start(options);
    EXPECT_EQ(get_uint(*handset, "frequency"), 88100u);
    EXPECT_EQ(handset->gconf().get_int("/system/kesa/frequency"), 88100);
}

TEST_P(BothChips, TunesOnlyChannelsOfTheGrid) {
    start();
    switch_on();
    ASSERT_EQ(set_uint(*handset, "frequency", 100000), "ok");
    EXPECT_TRUE(chip->tuned_to(100000));
    chip->forget();
    // 100050 lies between steps, 108000 is above 107900 and 88000 below 88100; all three are
    // refused.
    for (guint32 khz : {100050u, 108000u, 88000u}) {
        EXPECT_EQ(set_uint(*handset, "frequency", khz), "Frequency is not currently allowed")
            << khz;
    }
    // No tunings since forget(), so a refused value never reached the chip.
    EXPECT_EQ(chip->tunings(), 0u);
    EXPECT_TRUE(chip->tuned_to(100000));
    EXPECT_EQ(get_uint(*handset, "frequency"), 100000u);
    EXPECT_EQ(handset->gconf().get_int("/system/kesa/frequency"), 100000);
}

TEST_P(BothChips, SwitchingOnUnmutesPowersAndTunesSwitchingOffOnlyMutes) {
    HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 100000;
    start(options);
    // Forget the start-up mute so that only the switch-on writes are checked.
    chip->forget();
    switch_on();
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{0});
    EXPECT_TRUE(chip->tuned_to(100000));
    EXPECT_EQ(chip->tunings(), 1u);
    /* Before tuning and again after. */
    std::int64_t power = GetParam().on_air_power;
    EXPECT_EQ(chip->power_writes(), (std::vector<std::int64_t>{power, power}));

    chip->forget();
    ASSERT_EQ(set_string(*handset, "state", "disabled"), "ok");
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{1});
    EXPECT_EQ(chip->tunings(), 0u);
    EXPECT_TRUE(chip->power_writes().empty());
    // Switching off is also stored in GConf as enabled = false.
    EXPECT_EQ(handset->gconf().get_bool("/system/kesa/enabled"), false);
}

TEST_P(BothChips, RdsTextsReachTheChipAndThePropertiesKeepThem) {
    start();
    ASSERT_EQ(set_string(*handset, "rds_ps", "Radio 1"), "ok");
    ASSERT_EQ(set_string(*handset, "rds_text", "Songs all day"), "ok");
    EXPECT_EQ(chip->station_name(), "Radio 1");
    EXPECT_EQ(chip->radio_text(), "Songs all day");
    EXPECT_EQ(get_string(*handset, "rds_ps"), "Radio 1");
    EXPECT_EQ(get_string(*handset, "rds_text"), "Songs all day");
    // 65 characters are refused, and the chip keeps the earlier text.
    EXPECT_EQ(set_string(*handset, "rds_text", std::string(65, 'x')), "Invalid RDS text");
    EXPECT_EQ(chip->radio_text(), "Songs all day");
}

TEST_P(BothChips, AChargerLowersThePowerWhileOnAir) {
    start();
    switch_on();
    chip->forget();
    ASSERT_TRUE(handset->battery().emit_charger_connected());
    // The charger signal is handled asynchronously, so wait for the first power write before
    // checking it.
    ASSERT_TRUE(sim::wait_until([&] { return !chip->power_writes().empty(); }, 10s));
    EXPECT_EQ(chip->power_writes(), std::vector<std::int64_t>{GetParam().charger_power});
    chip->forget();
    ASSERT_TRUE(handset->battery().emit_charger_disconnected());
    ASSERT_TRUE(sim::wait_until([&] { return !chip->power_writes().empty(); }, 10s));
    EXPECT_EQ(chip->power_writes(), std::vector<std::int64_t>{GetParam().on_air_power});
}

TEST_P(BothChips, HeadphonesMuteTheTransmitterAndTheirRemovalBringsItBack) {
    HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 100000;
    start(options);
    switch_on();
    chip->forget();
    // The jack types are set before the condition is emitted, since the daemon reacts to the
    // condition.
    handset->hal().set_jack_types({"headphone"});
    ASSERT_TRUE(handset->hal().emit_jack_condition("ButtonPressed", "jack"));
    ASSERT_TRUE(sim::wait_until([&] { return state() == "disabled"; }, 10s));
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{1});

    chip->forget();
    handset->hal().set_jack_types({});
    ASSERT_TRUE(handset->hal().emit_jack_condition("ButtonPressed", "jack"));
    ASSERT_TRUE(sim::wait_until([&] { return state() == "enabled"; }, 10s));
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{0});
    // Coming back tunes exactly once, to the frequency in use before the headphones.
    EXPECT_EQ(chip->tunings(), 1u);
    EXPECT_TRUE(chip->tuned_to(100000));
}

TEST_P(BothChips, ARefusedWriteIsRefusedToTheClientAndThePropertyKept) {
    start();
    chip->refuse_station_name();
    EXPECT_EQ(set_string(*handset, "rds_ps", "Other"), "RDS station name could not be set");
    EXPECT_EQ(get_string(*handset, "rds_ps"), "Kavri   ");
    // Only the start is matched, since the rest of the line carries the failure's reason.
    EXPECT_NE(handset->daemon_stderr().find("kesad Could not set rds station name: "),
              std::string::npos)
        << handset->daemon_stderr();
}

TEST_P(BothChips, ASilentTransmitterIsSwitchedOffAfterTheAutoOffTime) {
    HandsetOptions options;
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    start(options);
    switch_on();
    chip->forget();
    // Wall-clock limit; at the x20 speed-up it covers far more daemon time.
    ASSERT_TRUE(sim::wait_until([&] { return state() == "disabled"; }, 20s));
    EXPECT_EQ(chip->mute_values(), std::vector<std::int32_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Chips, BothChips,
                         ::testing::Values(ChipCase{"handset", sim::Chip::handset, 150, 125},
                                           /* the power control's default (120) and that less
                                            * a tenth of its range 88..120 */
                                           ChipCase{"v4l2", sim::Chip::v4l2, 120, 117}),
                         kRowName);

} // namespace
