// What the daemon does on a V4L2 FM modulator only: the choice of the chip at start, the band
// narrowed to the modulator's range, controls the driver lacks or refuses, a node that goes
// away while on, the RDS texts in the RDS character table, and a client no one here wrote
// (v4l2-ctl) reading back what the daemon set.
#include <linux/videodev2.h>

#include "base/run_tool.h"
#include "chip_under_test.h"
#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;
using sim::HandsetOptions;

// Options for a handset whose chip is a V4L2 FM modulator; the tests change other fields from
// there.
HandsetOptions with_modulator() {
    HandsetOptions options;
    options.chip = sim::Chip::v4l2;
    return options;
}

// Steps one past each match, so overlapping matches also count; an empty part counts every
// position plus one.
std::size_t count_of(const std::string &text, const std::string &part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Start-ups that end with status 1 and one line.
struct EndedStartCase {
    // configure edits the options before the handset exists, and prepare acts on the built handset
    // before start. environment is added to the daemon's, and message is the whole expected
    // stderr.
    const char *name;
    std::function<void(HandsetOptions &)> configure;
    std::function<void(Handset &)> prepare;
    sim::Environment environment;
    const char *message;
};

void PrintTo(const EndedStartCase &row, std::ostream *out) {
    *out << row.name;
}

class EndedStart : public ::testing::TestWithParam<EndedStartCase> {};

TEST_P(EndedStart, EndsWithOneLine) {
    const EndedStartCase &c = GetParam();
    HandsetOptions options = with_modulator();
    c.configure(options);
    Handset handset(options);
    // prepare runs before start_daemon so that the failures it arms are in place when start-up
    // reaches them.
    c.prepare(handset);
    handset.start_daemon({}, c.environment);
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(), c.message);
}

// radio_index -1 leaves no node, so the handset chip's first file failure is the message. A
// missing mute control or an unreadable frequency ends start-up. A KESAD_RADIO_NODE that does not
// exist, or that names the handset's own node, ends start-up with the reason in brackets.
const EndedStartCase kEndedStartRows[] = {
    /* Neither chip: the handset chip's start-up says what is missing, as it always did. */
    {"no_node_at_all",
     [](HandsetOptions &o) { o.radio_index = -1; },
     [](Handset &) {},
     {},
     "kesad Could not open pilot tone frequency file: No such file or directory\n"},
    {"no_mute_control",
     [](HandsetOptions &o) { o.modulator.missing_controls = {V4L2_CID_AUDIO_MUTE}; },
     [](Handset &) {},
     {},
     "kesad The FM modulator has no mute control\n"},
    {"frequency_unreadable",
     [](HandsetOptions &) {},
     [](Handset &h) { h.modulator().fail_request(VIDIOC_G_FREQUENCY, ENOTTY); },
     {},
     "kesad Could not read the FM modulator's frequency: Inappropriate ioctl for device\n"},
    {"named_node_missing",
     [](HandsetOptions &) {},
     [](Handset &) {},
     {{"KESAD_RADIO_NODE", "/dev/radio3"}},
     "kesad: ERROR: KESAD_RADIO_NODE names no usable FM modulator (/dev/radio3: No such file or "
     "directory)\n"},
    /* The handset's own radio node answers no V4L2 capabilities. */
    {"named_node_no_modulator",
     [](HandsetOptions &o) { o.chip = sim::Chip::handset; },
     [](Handset &) {},
     {{"KESAD_RADIO_NODE", "/dev/radio0"}},
     "kesad: ERROR: KESAD_RADIO_NODE names no usable FM modulator (/dev/radio0: capabilities "
     "cannot be read: Inappropriate ioctl for device)\n"},
};

INSTANTIATE_TEST_SUITE_P(V4l2Chip, EndedStart, ::testing::ValuesIn(kEndedStartRows), kRowName);

TEST(V4l2Chip, ANamedModulatorIsChosenOverTheHandsetChip) {
    HandsetOptions options = with_modulator();
    // The modulator sits at index 1 and the environment names that node, so the mute history read
    // through ChipUnderTest is the modulator's.
    options.radio_index = 1;
    Handset handset(options);
    handset.start_daemon({}, {{"KESAD_RADIO_NODE", "/dev/radio1"}});
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    EXPECT_EQ(ChipUnderTest(handset).mute_values(), (std::vector<std::int32_t>{1, 0}));
}

TEST(V4l2Chip, StartSwitchesOnStereoAndRdsAndProgramsTheFixedSettings) {
    HandsetOptions options = with_modulator();
    options.region = std::vector<std::uint8_t>{3}; /* 75 microseconds */
    Handset handset(options);
    ASSERT_SERVING(handset);
    sim::V4l2Modulator &modulator = handset.modulator();
    // At start the modulator gets stereo and RDS subchannels, the pilot tone enabled at 19000, the
    // programme identification, the region's pre-emphasis, and mute on.
    EXPECT_EQ(modulator.txsubchans(), unsigned{V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS});
    EXPECT_EQ(modulator.value(V4L2_CID_PILOT_TONE_ENABLED), 1);
    EXPECT_EQ(modulator.value(V4L2_CID_PILOT_TONE_FREQUENCY), 19000);
    EXPECT_EQ(modulator.value(V4L2_CID_RDS_TX_PI), 6099);
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_PREEMPHASIS), V4L2_PREEMPHASIS_75_uS);
    EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), 1);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "Kavri   ");
    // The radio text control holds 32 spaces, while the property reads as a single space.
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_RADIO_TEXT), std::string(32, ' '));
    EXPECT_EQ(handset.daemon_stderr(), "");
}

// A modulator serving with one difference from the ordinary one, and what the daemon makes of it.
struct ModulatorCase {
    const char *name;
    // configure shapes the options before start; check runs against the serving handset.
    std::function<void(HandsetOptions &)> configure;
    std::function<void(Handset &)> check;
};

void PrintTo(const ModulatorCase &row, std::ostream *out) {
    *out << row.name;
}

class Modulators : public ::testing::TestWithParam<ModulatorCase> {};

TEST_P(Modulators, Serve) {
    const ModulatorCase &c = GetParam();
    HandsetOptions options = with_modulator();
    c.configure(options);
    Handset handset(options);
    ASSERT_SERVING(handset);
    c.check(handset);
}

const ModulatorCase kModulatorRows[] = {
    {"range_narrower_than_the_region",
     [](HandsetOptions &o) {
         o.modulator.range_low_khz = 90000;
         o.modulator.range_high_khz = 100050;
         o.region = std::vector<std::uint8_t>{4}; /* steps of 200 from 88100 */
         o.gconf_ints["/system/kesa/frequency"] = 88300;
     },
     [](Handset &h) {
         // The band is the region's grid cut to the modulator's range. The first point of 88100 +
         // 200k at or above 90000 is k = 10, 90100. The last at or below 100050 is k = 59, 99900.
         EXPECT_EQ(get_uint(h, "freq_min"), 90100u);
         EXPECT_EQ(get_uint(h, "freq_max"), 99900u);
         EXPECT_EQ(get_uint(h, "freq_step"), 200u);
         /* The stored frequency is outside: the band's start, stored. */
         EXPECT_EQ(get_uint(h, "frequency"), 90100u);
         EXPECT_EQ(h.gconf().get_int("/system/kesa/frequency"), 90100);
         // 100100 is on the region's grid but above the narrowed band.
         EXPECT_EQ(set_uint(h, "frequency", 100100), "Frequency is not currently allowed");
         ASSERT_EQ(set_string(h, "state", "enabled"), "ok");
         ASSERT_EQ(set_uint(h, "frequency", 99900), "ok");
         EXPECT_TRUE(ChipUnderTest(h).tuned_to(99900));
     }},
    {"range_outside_the_region",
     [](HandsetOptions &o) {
         // A 64000 to 76000 range shares no frequency with the region's 88100 to 107900 band, so
         // state reads n/a and enabling fails.
         o.modulator.range_low_khz = 64000;
         o.modulator.range_high_khz = 76000;
     },
     [](Handset &h) {
         EXPECT_EQ(get_string(h, "state"), "n/a");
         EXPECT_EQ(set_string(h, "state", "enabled"), "Failed to change kesa state");
         EXPECT_NE(h.daemon_stderr().find("kesad The FM modulator can tune no frequency of the "
                                          "region's band 88100-107900 kHz"),
                   std::string::npos)
             << h.daemon_stderr();
     }},
    {"units_of_a_sixteenth_of_a_megahertz",
     [](HandsetOptions &o) { o.modulator.low_units = false; },
     [](Handset &h) {
         ASSERT_EQ(set_string(h, "state", "enabled"), "ok");
         ASSERT_EQ(set_uint(h, "frequency", 100000), "ok");
         // With low_units false the node takes sixteenths of a MHz: 100000 kHz gives 1600.
         EXPECT_EQ(h.modulator().frequency(), 1600u);
     }},
    {"lacking_optional_controls",
     [](HandsetOptions &o) {
         // With every optional control missing, start-up still serves and logs a skip line for
         // each one.
         o.modulator.missing_controls = {
             V4L2_CID_RDS_TX_PS_NAME,     V4L2_CID_RDS_TX_RADIO_TEXT,    V4L2_CID_RDS_TX_PI,
             V4L2_CID_PILOT_TONE_ENABLED, V4L2_CID_PILOT_TONE_FREQUENCY, V4L2_CID_TUNE_PREEMPHASIS,
             V4L2_CID_TUNE_POWER_LEVEL};
     },
     [](Handset &h) {
         std::string messages = h.daemon_stderr();
         for (const char *control :
              {"RDS station name", "RDS radio text", "RDS programme identification", "pilot tone",
               "pilot tone frequency", "pre-emphasis", "output power"}) {
             std::string line = std::string("kesad The FM modulator has no ") + control +
                                " control; it is skipped\n";
             // Each line appears exactly once in the start-up output.
             EXPECT_EQ(count_of(messages, line), 1u) << messages;
         }
         EXPECT_EQ(set_string(h, "state", "enabled"), "ok");
         EXPECT_EQ(set_string(h, "rds_ps", "Radio 1"), "ok");
         // Without a station name control the set still succeeds, and the property keeps the
         // value.
         EXPECT_EQ(get_string(h, "rds_ps"), "Radio 1");
     }},
    {"a_setting_refused_at_start",
     [](HandsetOptions &o) {
         // A control refused at start is logged and skipped; the daemon still serves and can
         // switch on.
         o.modulator.failing_controls = {{V4L2_CID_RDS_TX_PI, EBUSY}};
     },
     [](Handset &h) {
         EXPECT_EQ(h.daemon_stderr(), "kesad Could not set RDS PI: Device or resource busy\n");
         EXPECT_EQ(set_string(h, "state", "enabled"), "ok");
     }},
    {"refused_power_refuses_to_switch_on",
     [](HandsetOptions &o) {
         o.modulator.failing_controls = {{V4L2_CID_TUNE_POWER_LEVEL, EIO}};
     },
     [](Handset &h) {
         // A refused power level undoes the switch-on as with the handset chip: mute history 1, 0,
         // 1, the mute control left at 1, and enabled stored as false.
         EXPECT_EQ(set_string(h, "state", "enabled"), "Failed to change kesa state");
         EXPECT_EQ(get_string(h, "state"), "disabled");
         EXPECT_EQ(ChipUnderTest(h).mute_values(), (std::vector<std::int32_t>{1, 0, 1}));
         EXPECT_EQ(h.modulator().value(V4L2_CID_AUDIO_MUTE), 1);
         EXPECT_EQ(h.gconf().get_bool("/system/kesa/enabled"), false);
     }},
    {"node_vanishing_while_on",
     [](HandsetOptions &o) { o.gconf_ints["/system/kesa/frequency"] = 100000; },
     [](Handset &h) {
         ASSERT_EQ(set_string(h, "state", "enabled"), "ok");
         // Once the node is gone, frequency and station name writes fail with No such device while
         // the state stays enabled.
         h.modulator().vanish();
         EXPECT_EQ(set_uint(h, "frequency", 101000), "Frequency could not be set");
         EXPECT_EQ(set_string(h, "rds_ps", "Gone"), "RDS station name could not be set");
         EXPECT_EQ(get_string(h, "rds_ps"), "Kavri   ");
         EXPECT_EQ(get_string(h, "state"), "enabled");
         /* The frequency is kept, as after any failed tuning. */
         EXPECT_EQ(h.gconf().get_int("/system/kesa/frequency"), 101000);
         // Switching off still succeeds and stores enabled as false; the mute that cannot reach
         // the device is only logged.
         EXPECT_EQ(set_string(h, "state", "disabled"), "ok");
         EXPECT_EQ(get_string(h, "state"), "disabled");
         EXPECT_EQ(h.gconf().get_bool("/system/kesa/enabled"), false);
         std::string messages = h.daemon_stderr();
         EXPECT_NE(messages.find("kesad Could not set frequency: No such device\n"),
                   std::string::npos)
             << messages;
         EXPECT_NE(messages.find("Could not toggle mute on the device: No such device\n"),
                   std::string::npos)
             << messages;
     }},
};

INSTANTIATE_TEST_SUITE_P(V4l2Chip, Modulators, ::testing::ValuesIn(kModulatorRows), kRowName);

// The modulator takes the RDS texts in the RDS character table, one byte for each character;
// the texts are counted and cut in characters, and the properties keep them as set.
TEST(V4l2Chip, RdsTextsAreWrittenInTheRdsCharacterTable) {
    Handset handset(with_modulator());
    ASSERT_SERVING(handset);
    sim::V4l2Modulator &modulator = handset.modulator();

    // ü and ß become one byte each, so this eight-character name fills the control exactly.
    ASSERT_EQ(set_string(handset, "rds_ps", "Grüßeabc"), "ok");
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "Gr\x99\x8D"
                                                       "eabc");
    EXPECT_EQ(get_string(handset, "rds_ps"), "Grüßeabc");
    // The value is ten characters; the first eight are written, with € and ö one byte each.
    ASSERT_EQ(set_string(handset, "rds_ps", "$ 5€ Köln!"), "ok");
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "\xAB 5\xA9 K\x97l") << "cut at 8";

    // 63 letters plus ü is 64 characters but 65 UTF-8 bytes, and it is accepted because the limit
    // counts characters.
    std::string ending_in_u_umlaut = std::string(63, 'a') + "ü";
    ASSERT_EQ(set_string(handset, "rds_text", ending_in_u_umlaut.c_str()), "ok");
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_RADIO_TEXT), std::string(63, 'a') + "\x99");
    EXPECT_EQ(get_string(handset, "rds_text"), ending_in_u_umlaut);

    // 65 characters is refused, and both the control and the property keep the previous text.
    std::string too_long = std::string(64, 'a') + "ü";
    EXPECT_EQ(set_string(handset, "rds_text", too_long.c_str()), "Invalid RDS text");
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_RADIO_TEXT), std::string(63, 'a') + "\x99");
    EXPECT_EQ(get_string(handset, "rds_text"), ending_in_u_umlaut);
    EXPECT_EQ(handset.daemon_stderr(), "");
}

// v4l2-ctl, under the handset's device emulation, reads the modulator the daemon programmed.
TEST(V4l2Chip, V4l2CtlReadsBackWhatTheDaemonSet) {
    Handset handset(with_modulator());
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    ASSERT_EQ(set_uint(handset, "frequency", 100000), "ok");
    ASSERT_EQ(set_string(handset, "rds_ps", "Radio 1"), "ok");
    // Runs v4l2-ctl under umockdev-wrapper with the daemon's environment, so it sees the same
    // emulated device node.
    auto v4l2_ctl = [&](const std::string &option) {
        return sim::run_tool(sim::ProcessSpec{{"umockdev-wrapper", "v4l2-ctl", "-d",
                                               handset.modulator().devnode(), option},
                                              handset.daemon_environment(),
                                              handset.folder(),
                                              "v4l2-ctl",
                                              {}},
                             20s);
    };
    sim::ToolOutput frequency = v4l2_ctl("--get-freq");
    ASSERT_EQ(frequency.status, 0) << frequency.err;
    // The node reports 100 MHz, the 100000 kHz that was set.
    EXPECT_NE(frequency.out.find("(100.000000 MHz)"), std::string::npos) << frequency.out;
    sim::ToolOutput name = v4l2_ctl("--get-ctrl=rds_ps_name");
    ASSERT_EQ(name.status, 0) << name.err;
    // The tool shows the station name padded to eight characters, as the daemon wrote it.
    EXPECT_NE(name.out.find("rds_ps_name: 'Radio 1 '"), std::string::npos) << name.out;
}

} // namespace
