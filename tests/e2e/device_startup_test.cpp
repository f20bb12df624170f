/*
 * Tests what the daemon reads and writes while starting on the handset. The region from SystemInfo
 * picks the band plan, step, pre-emphasis and power, and the stored frequency is checked against
 * that region's grid. Fixed chip settings, mute and the default RDS texts are written on every
 * start. Each test builds a Handset from options, starts the daemon, and reads back through the
 * bus, the GConf store, the radio record and the chip files. A failure table breaks one device
 * file per row and expects the start to end with status 1 and one stderr line.
 */
#include "e2e_support.h"

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::Handset;
using sim::HandsetOptions;

// GConf key of the stored frequency, preset before start and read back after it.
constexpr const char *kFrequencyKey = "/system/kesa/frequency";

struct RegionCase {
    const char *name;
    std::optional<std::vector<std::uint8_t>> region; /* nullopt: SystemInfo is not running */
    // Makes the SystemInfo query itself return an error.
    bool query_fails;
    // "disabled" for a usable region, "n/a" when the daemon has no band to transmit in.
    const char *state;
    guint32 step, min, max, power;
    // Contents of the chip's pre-emphasis file including its trailing NUL; empty when never
    // written.
    std::string preemphasis;
    // Whether stderr reports that the stored settings could not be read.
    bool warns;
};

void PrintTo(const RegionCase &row, std::ostream *out) {
    *out << row.name;
}

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, RegionDecidesBandPlanPreemphasisAndPower) {
    const RegionCase &c = GetParam();
    HandsetOptions options;
    options.region = c.region;
    options.region_query_fails = c.query_fails;
    Handset handset(options);
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_string(handset, "state"), c.state);
    EXPECT_EQ(get_uint(handset, "freq_step"), c.step);
    EXPECT_EQ(get_uint(handset, "freq_min"), c.min);
    EXPECT_EQ(get_uint(handset, "freq_max"), c.max);
    EXPECT_EQ(handset.chip().read("region_preemphasis"), c.preemphasis);
    bool warned =
        handset.daemon_stderr().find("Unable to get stored kesa settings") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << handset.daemon_stderr();
    /* The fixed chip settings and default texts are written in every region. */
    EXPECT_EQ(handset.chip().read("pilot_frequency"), "19000\0"s);
    EXPECT_EQ(handset.chip().read("pilot_enabled"), "1");
    EXPECT_EQ(handset.chip().read("rds_pi"), "6099");
    // The PS name is padded with spaces to eight characters.
    EXPECT_EQ(handset.chip().text("rds_ps_name"), "Kavri   ");
    EXPECT_EQ(handset.chip().text("rds_radio_text"), " ");
    // In a usable region, switching on writes the row's power level. Otherwise the Set fails and
    // the state stays "n/a".
    if (std::string(c.state) == "disabled") {
        ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
        EXPECT_EQ(handset.chip().text("power_level"), std::to_string(c.power));
    } else {
        EXPECT_EQ(set_string(handset, "state", "enabled"), "Failed to change kesa state");
        EXPECT_EQ(get_string(handset, "state"), "n/a");
    }
}

// Regions 2 and 3 step by 100 at power 150; regions 4 and 5 step by 200 at power 130. Regions 2
// and 4 write pre-emphasis 50, regions 3 and 5 write 75. Only the first byte counts, as {3, 9}
// shows. Regions 0, 1, 6 and 255 give no band, and only a failed, absent or empty reading also
// warns.
const RegionCase kRegionRows[] = {
    {"region_2", std::vector<std::uint8_t>{2}, false, "disabled", 100, 88100, 107900, 150, "50\0"s,
     false},
    {"region_3", std::vector<std::uint8_t>{3, 9}, false, "disabled", 100, 88100, 107900, 150,
     "75\0"s, false},
    {"region_4", std::vector<std::uint8_t>{4}, false, "disabled", 200, 88100, 107900, 130, "50\0"s,
     false},
    {"region_5", std::vector<std::uint8_t>{5}, false, "disabled", 200, 88100, 107900, 130, "75\0"s,
     false},
    {"region_0", std::vector<std::uint8_t>{0}, false, "n/a", 100, 0, 0, 0, "", false},
    {"region_1", std::vector<std::uint8_t>{1}, false, "n/a", 100, 0, 0, 0, "", false},
    {"region_6", std::vector<std::uint8_t>{6}, false, "n/a", 100, 0, 0, 0, "", false},
    {"region_255", std::vector<std::uint8_t>{255}, false, "n/a", 100, 0, 0, 0, "", false},
    {"query_error", std::vector<std::uint8_t>{2}, true, "n/a", 100, 0, 0, 0, "", true},
    {"system_info_absent", std::nullopt, false, "n/a", 100, 0, 0, 0, "", true},
    {"empty_region", std::vector<std::uint8_t>{}, false, "n/a", 100, 0, 0, 0, "", true},
};

INSTANTIATE_TEST_SUITE_P(DeviceStartup, Regions, ::testing::ValuesIn(kRegionRows), kRowName);

struct StoredFrequencyCase {
    std::uint8_t region;
    std::optional<int> stored;
    guint32 frequency;
    std::optional<int> stored_after;
};

// Builds names such as "region_2_stored_88200" or "region_255_unset", since these rows have no
// name field.
std::string row_name_of(const StoredFrequencyCase &c) {
    return "region_" + std::to_string(c.region) +
           (c.stored ? "_stored_" + std::to_string(*c.stored) : "_unset");
}

void PrintTo(const StoredFrequencyCase &row, std::ostream *out) {
    *out << row_name_of(row);
}

class StoredFrequencies : public ::testing::TestWithParam<StoredFrequencyCase> {};

TEST_P(StoredFrequencies, StoredFrequencyIsRestoredOnTheRegionsGrid) {
    const StoredFrequencyCase &c = GetParam();
    HandsetOptions options;
    options.region = std::vector<std::uint8_t>{c.region};
    if (c.stored) {
        options.gconf_ints[kFrequencyKey] = *c.stored;
    }
    Handset handset(options);
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_uint(handset, "frequency"), c.frequency);
    // GConf after start: nullopt means the key is still unset.
    EXPECT_EQ(handset.gconf().get_int(kFrequencyKey), c.stored_after);
    /* No tuning and no power level at start. */
    EXPECT_FALSE(handset.radio().last_frequency());
    EXPECT_EQ(handset.chip().read("power_level"), "");
}

// 88200 lies one 100-step above 88100 and is kept in regions 2 and 3, but it falls between region
// 4's 200-steps and becomes 88100. 120000 is outside the band and also becomes 88100, and each
// replacement is written back.
const StoredFrequencyCase kStoredFrequencyRows[] = {
    {2, std::nullopt, 88100, 88100}, /* unset: the band's start, written back */
    {2, 88200, 88200, 88200},
    {3, 88200, 88200, 88200},
    {4, 88200, 88100, 88100},
    {5, 88200, 88100, 88100},
    {2, 95000, 95000, 95000},
    {2, 120000, 88100, 88100},
    /* Without a usable region the frequency reads 0, but the user's choice is kept. */
    {0, 88200, 0, 88200},
    {255, std::nullopt, 0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(DeviceStartup, StoredFrequencies,
                         ::testing::ValuesIn(kStoredFrequencyRows),
                         [](const ::testing::TestParamInfo<StoredFrequencyCase> &row) {
                             return row_name_of(row.param);
                         });

TEST(DeviceStartup, AlwaysEndsSwitchedOffAndMuted) {
    HandsetOptions options;
    // A stored "enabled" of true is overwritten with false, so the daemon never starts
    // transmitting on its own.
    options.gconf_bools["/system/kesa/enabled"] = true;
    Handset handset(options);
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), false);
    // Mute is set exactly once, to 1.
    EXPECT_EQ(handset.radio().mute_values(), std::vector<std::int32_t>{1});
    for (const char *tone : {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"}) {
        // Each tone file holds "0" with a trailing NUL.
        EXPECT_EQ(handset.chip().read(tone), "0\0"s) << tone;
    }
}

// The handset keeps no RDS texts: each start writes the default ones.
TEST(DeviceStartup, TheHandsetStartsWithTheDefaultRdsTextsAfterARestart) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "rds_ps", "Radio 1"), "ok");
    ASSERT_EQ(set_string(handset, "rds_text", "News"), "ok");
    // "Radio 1" has seven characters and reaches the chip padded to eight.
    ASSERT_EQ(handset.chip().text("rds_ps_name"), "Radio 1 ");
    handset.stop_daemon();
    ASSERT_TRUE(handset.wait_for_daemon_exit(10s));
    // Same handset, store and chip files; only the daemon's new start can bring back the default
    // texts.
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    EXPECT_EQ(get_string(handset, "rds_ps"), "Kavri   ");
    EXPECT_EQ(get_string(handset, "rds_text"), " ");
    EXPECT_EQ(handset.chip().text("rds_ps_name"), "Kavri   ");
    EXPECT_EQ(handset.chip().text("rds_radio_text"), " ");
}

TEST(DeviceStartup, RadioNodeOfIndexOneIsUsedWhenZeroIsMissing) {
    HandsetOptions options;
    // There is no radio node at index 0, so switching on must tune through the node at index 1.
    options.radio_index = 1;
    Handset handset(options);
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    EXPECT_EQ(handset.radio().last_frequency(), 1410u);
}

struct DeviceFailureCase {
    const char *name;
    // Adjusts the options before the Handset is built.
    std::function<void(HandsetOptions &)> configure;
    // Damages the handset's device files before the daemon starts.
    std::function<void(Handset &)> break_device;
    // The exact stderr: "kesad", the failure, then the system's error text.
    const char *message;
};

void PrintTo(const DeviceFailureCase &row, std::ostream *out) {
    *out << row.name;
}

class DeviceFailures : public ::testing::TestWithParam<DeviceFailureCase> {};

TEST_P(DeviceFailures, FatalDeviceFailures) {
    const DeviceFailureCase &c = GetParam();
    HandsetOptions options;
    c.configure(options);
    Handset handset(options);
    c.break_device(handset);
    handset.start_daemon();
    // Each broken file is fatal: exit status 1 within 20 seconds.
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(), c.message);
}

// radio_index -1 leaves no radio node at all. An unwritable pilot_enabled fails with "No space
// left on device", not a permission error.
const DeviceFailureCase kDeviceFailureRows[] = {
    {"no_radio_node", [](HandsetOptions &o) { o.radio_index = -1; }, [](Handset &) {},
     "kesad Could not open kesa device: No such file or directory\n"},
    {"pilot_frequency", [](HandsetOptions &) {},
     [](Handset &h) { h.chip().remove("pilot_frequency"); },
     "kesad Could not open pilot tone frequency file: No such file or directory\n"},
    {"pilot_enable", [](HandsetOptions &) {},
     [](Handset &h) { h.chip().make_unwritable("pilot_enabled"); },
     "kesad Could not set pilot tone: No space left on device\n"},
    {"rds_pi", [](HandsetOptions &) {}, [](Handset &h) { h.chip().remove("rds_pi"); },
     "kesad Could not open RDS Program Information file: No such file or directory\n"},
};

INSTANTIATE_TEST_SUITE_P(DeviceStartup, DeviceFailures, ::testing::ValuesIn(kDeviceFailureRows),
                         kRowName);

} // namespace
