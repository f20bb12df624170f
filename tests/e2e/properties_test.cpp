/*
 * Drives the simulated handset's daemon end to end through its properties interface. Each test
 * builds its own Handset and waits until it serves, so no state is shared between tests or rows.
 * It then reads and writes properties through the client and checks the reply text. It also checks
 * what reached the chip attributes, the radio node, the settings store and the daemon's standard
 * error. Each table-driven suite pairs a row struct with a PrintTo that prints only the row's
 * name, and is instantiated with kRowName.
 */
#include "e2e_support.h"

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::Handset;
using sim::HandsetOptions;

// A fresh handset's defaults: the frequency is at the band's lowest value, 88100 kHz, on a 100 kHz
// grid up to 107900, and the transmitter is off but startable. The RDS station name is already
// padded to eight characters, while the text is a single space.
TEST(Properties, GetAnswersEveryPublishedProperty) {
    Handset handset;
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_uint(handset, "version"), 1u);
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
    EXPECT_EQ(get_uint(handset, "freq_min"), 88100u);
    EXPECT_EQ(get_uint(handset, "freq_max"), 107900u);
    EXPECT_EQ(get_uint(handset, "freq_step"), 100u);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(get_string(handset, "startable"), "true");
    EXPECT_EQ(get_string(handset, "rds_ps"), "Kavri   ");
    EXPECT_EQ(get_string(handset, "rds_text"), " ");
    /* The interface name is not looked at. */
    sim::CallReply odd =
        sim::call_and_wait(handset.client().connection(),
                           {KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "Get"},
                           g_variant_new("(ss)", "", "version"));
    ASSERT_TRUE(odd.ok()) << odd.error;
    // GetAll, unlike Get, is expected to give no successful reply.
    EXPECT_FALSE(handset.client().get_all().ok());
}

// One row of the error suite: a printable name, a call that takes the client and returns its
// reply, and the exact error text that reply must carry.
struct ErrorReplyCase {
    const char *name;
    std::function<sim::CallReply(sim::BusRecorder &)> call;
    const char *text;
};

// Lets gtest print a row by its name rather than as raw bytes, which is what a struct holding a
// std::function would otherwise give in failure messages.
void PrintTo(const ErrorReplyCase &row, std::ostream *out) {
    *out << row.name;
}

std::function<sim::CallReply(sim::BusRecorder &)> get_call(const char *property) {
    // The lambda captures the pointer, not the text, so the property string must outlive the call;
    // every row passes a string literal.
    return [property](sim::BusRecorder &client) { return client.get(property); };
}

/* The value is made afresh for each call, as the recorder consumes it. */
std::function<sim::CallReply(sim::BusRecorder &)> set_call(const char *property,
                                                           std::function<GVariant *()> value) {
    return [property, value](sim::BusRecorder &client) { return client.set(property, value()); };
}

class ErrorReplies : public ::testing::TestWithParam<ErrorReplyCase> {};

// After any refused call the handset must be unchanged, still off and still at 88100 kHz, so a
// rejected get or set has no side effect.
TEST_P(ErrorReplies, ErrorRepliesOfAnOrdinaryHandset) {
    const ErrorReplyCase &c = GetParam();
    Handset handset;
    ASSERT_SERVING(handset);
    sim::CallReply reply = c.call(handset.client());
    EXPECT_FALSE(reply.ok()) << c.text;
    EXPECT_EQ(reply.error, c.text);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
}

// Getting frequency_min reports no such property, yet setting it reports read only. The freq_*
// names, readable in the first test, report no such property when set. A value of the wrong type
// gives the property's own value error, not a type error. 65 letters is one past the 64 that the
// RDS text rows accept.
const ErrorReplyCase kErrorReplyRows[] = {
    {"get_frequency_min", get_call("frequency_min"), "Property does not exist"},
    {"get_capitalised_name", get_call("Frequency"), "Property does not exist"},
    {"get_empty_name", get_call(""), "Property does not exist"},
    {"set_version", set_call("version", [] { return g_variant_new_uint32(2); }),
     "Property is read only"},
    {"set_frequency_min", set_call("frequency_min", [] { return g_variant_new_uint32(88100); }),
     "Property is read only"},
    {"set_frequency_max", set_call("frequency_max", [] { return g_variant_new_uint32(88100); }),
     "Property is read only"},
    {"set_frequency_step", set_call("frequency_step", [] { return g_variant_new_uint32(100); }),
     "Property is read only"},
    {"set_startable", set_call("startable", [] { return g_variant_new_string("true"); }),
     "Property is read only"},
    {"set_freq_min", set_call("freq_min", [] { return g_variant_new_uint32(88100); }),
     "Property does not exist"},
    {"set_freq_max", set_call("freq_max", [] { return g_variant_new_uint32(88100); }),
     "Property does not exist"},
    {"set_freq_step", set_call("freq_step", [] { return g_variant_new_uint32(100); }),
     "Property does not exist"},
    {"set_volume", set_call("volume", [] { return g_variant_new_uint32(1); }),
     "Property does not exist"},
    {"set_frequency_off_the_grid",
     set_call("frequency", [] { return g_variant_new_uint32(88150); }),
     "Frequency is not currently allowed"},
    {"set_frequency_as_a_string",
     set_call("frequency", [] { return g_variant_new_string("88100"); }),
     "Frequency is not currently allowed"},
    {"set_state_capitalised", set_call("state", [] { return g_variant_new_string("Enabled"); }),
     "Unknown state"},
    {"set_state_on", set_call("state", [] { return g_variant_new_string("on"); }), "Unknown state"},
    {"set_state_as_a_number", set_call("state", [] { return g_variant_new_uint32(1); }),
     "Unknown state"},
    {"set_rds_ps_as_a_number", set_call("rds_ps", [] { return g_variant_new_uint32(1); }),
     "Invalid RDS station name"},
    {"set_rds_text_too_long",
     set_call("rds_text", [] { return g_variant_new_string(std::string(65, 't').c_str()); }),
     "Invalid RDS text"},
    {"set_rds_text_as_a_boolean", set_call("rds_text", [] { return g_variant_new_boolean(TRUE); }),
     "Invalid RDS text"},
};

INSTANTIATE_TEST_SUITE_P(Properties, ErrorReplies, ::testing::ValuesIn(kErrorReplyRows), kRowName);

// The error name carries a numeric code that a client can match on. The test only checks that the
// name contains Code16 for an unknown property, Code9 for a read-only one, and Code0 when a valid
// set fails at the chip.
TEST(Properties, ErrorCodesTravelInTheErrorName) {
    Handset handset;
    ASSERT_SERVING(handset);
    // The call is repeated in the failure message so the actual error name is shown.
    EXPECT_NE(handset.client().get("nothing").error_name.find("Code16"), std::string::npos)
        << handset.client().get("nothing").error_name;
    EXPECT_NE(handset.client().set("version", g_variant_new_uint32(1)).error_name.find("Code9"),
              std::string::npos);
    // Removing the attribute lets the request pass validation and fail at the write itself.
    handset.chip().remove("rds_radio_text");
    sim::CallReply failed = handset.client().set("rds_text", g_variant_new_string("x"));
    EXPECT_EQ(failed.error, "RDS text could not be set");
    EXPECT_NE(failed.error_name.find("Code0"), std::string::npos) << failed.error_name;
}

// Covers failures of the chip or radio beneath valid requests. The reply names the failure, the
// published RDS value stays the previous one, and each failure leaves its own line on the daemon's
// standard error.
TEST(Properties, FailingAttributesAndRadioRequests) {
    Handset handset;
    ASSERT_SERVING(handset);
    handset.chip().remove("rds_ps_name");
    EXPECT_EQ(set_string(handset, "rds_ps", "Radio"), "RDS station name could not be set");
    EXPECT_EQ(get_string(handset, "rds_ps"), "Kavri   ");
    // An attribute that exists but cannot be written gives the same reply as one that is missing.
    handset.chip().make_unwritable("rds_radio_text");
    EXPECT_EQ(set_string(handset, "rds_text", "news"), "RDS text could not be set");
    EXPECT_EQ(get_string(handset, "rds_text"), " ");

    // The frequency only reaches the radio node while the transmitter is on, so the failing
    // request is hit only after enabling.
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    handset.radio().fail_request(sim::kVidiocSFreq, EIO);
    EXPECT_EQ(set_uint(handset, "frequency", 90000), "Frequency could not be set");
    /* Stored before the chip was programmed, and the state is left alone. */
    EXPECT_EQ(get_uint(handset, "frequency"), 90000u);
    // Both the published property and the settings key keep 90000 even though tuning failed.
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), 90000);
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    std::string messages = handset.daemon_stderr();
    EXPECT_NE(
        messages.find("kesad Could not open rds station name file: No such file or directory\n"),
        std::string::npos)
        << messages;
    // Only the start of this line is matched, since the reason after the colon is not fixed by the
    // test.
    EXPECT_NE(messages.find("kesad Could not set rds info text: "), std::string::npos) << messages;
    EXPECT_NE(messages.find("kesad Could not set frequency: Input/output error\n"),
              std::string::npos)
        << messages;
}

// A region byte for the handset and, for each frequency in kHz, whether setting it must be
// accepted.
struct FrequencyGridCase {
    const char *name;
    std::uint8_t region;
    std::vector<std::pair<guint32, bool>> frequencies;
};

void PrintTo(const FrequencyGridCase &row, std::ostream *out) {
    *out << row.name;
}

class FrequencyGrids : public ::testing::TestWithParam<FrequencyGridCase> {};

/* Each region's frequencies are tried in turn on one handset. */
TEST_P(FrequencyGrids, FrequencyGridOfBothSteps) {
    const FrequencyGridCase &c = GetParam();
    HandsetOptions options;
    // The region is passed as a one-byte vector; the rows below show the grid each value gives.
    options.region = std::vector<std::uint8_t>{c.region};
    Handset handset(options);
    ASSERT_SERVING(handset);
    // Counting from here ignores whatever requests start-up made.
    std::size_t requests_at_start = handset.radio().requests().size();
    for (auto [khz, accepted] : c.frequencies) {
        EXPECT_EQ(set_uint(handset, "frequency", khz),
                  accepted ? "ok" : "Frequency is not currently allowed")
            << khz;
        if (accepted) {
            // An accepted frequency becomes current for the rows after it; a refused one must
            // leave the current value untouched.
            EXPECT_EQ(get_uint(handset, "frequency"), khz);
        }
    }
    /* Off, nothing reaches the radio node or the power level. */
    EXPECT_EQ(handset.radio().requests().size(), requests_at_start);
    // An empty read means the power level attribute was never written.
    EXPECT_EQ(handset.chip().read("power_level"), "");
}

// Region 2 accepts 88100 to 107900 in 100 kHz steps and refuses 88150 (off the grid), 88000
// (below) and 108000 (above). Region 4 steps by 200 from 88100, so 88300 and 107900 (88100 + 99 ×
// 200) are on the grid, while 88200 and 108100 are not. With region 0 the rows expect 88100
// refused and 0 accepted.
const FrequencyGridCase kFrequencyGridRows[] = {
    {"region_2",
     2,
     {{88100, true},
      {88150, false},
      {88000, false},
      {107900, true},
      {108000, false},
      {88200, true}}},
    {"region_4",
     4,
     {{88100, true}, {88200, false}, {88300, true}, {107900, true}, {108100, false}}},
    {"region_0", 0, {{88100, false}, {0, true}}},
};

INSTANTIATE_TEST_SUITE_P(Properties, FrequencyGrids, ::testing::ValuesIn(kFrequencyGridRows),
                         kRowName);

// What one RDS set must do: the value sent, the chip attribute it lands in, the exact bytes
// expected there, and what the property reads back afterwards.
struct RdsTextCase {
    const char *name;
    const char *property;
    std::string value;
    const char *attribute;
    std::string bytes;
    std::string published;
};

void PrintTo(const RdsTextCase &row, std::ostream *out) {
    *out << row.name;
}

class RdsTexts : public ::testing::TestWithParam<RdsTextCase> {};

TEST_P(RdsTexts, RdsTextsReachTheChipAsItExpectsThem) {
    const RdsTextCase &c = GetParam();
    Handset handset;
    ASSERT_SERVING(handset);
    // Resetting the attribute first drops what start-up wrote, so the read shows only this set's
    // bytes.
    handset.chip().reset(c.attribute);
    EXPECT_EQ(set_string(handset, c.property, c.value), "ok") << c.value;
    EXPECT_EQ(handset.chip().read(c.attribute), c.bytes) << c.value;
    EXPECT_EQ(get_string(handset, c.property), c.published);
}

// Every written value ends in a NUL. The station name is padded with spaces, or cut, to exactly
// eight characters, while the property keeps the value as sent: 0123456789 is written as 01234567
// but read back whole. Texts are written unpadded, and an empty one is a lone NUL.
const RdsTextCase kRdsTextRows[] = {
    {"text_of_64_letters", "rds_text", std::string(64, 'a'), "rds_radio_text",
     std::string(64, 'a') + '\0', std::string(64, 'a')},
    {"text_empty", "rds_text", "", "rds_radio_text", "\0"s, ""},
    {"text_of_two_words", "rds_text", "Traffic news", "rds_radio_text", "Traffic news\0"s,
     "Traffic news"},
    {"station_name_empty", "rds_ps", "", "rds_ps_name", "        \0"s, ""},
    {"station_name_short", "rds_ps", "FM", "rds_ps_name", "FM      \0"s, "FM"},
    {"station_name_too_long", "rds_ps", "0123456789", "rds_ps_name", "01234567\0"s, "0123456789"},
};

INSTANTIATE_TEST_SUITE_P(Properties, RdsTexts, ::testing::ValuesIn(kRdsTextRows), kRowName);

// A tuner capability flag, a frequency in kHz, and the value the radio node must receive for it.
struct TunerUnitCase {
    const char *name;
    std::uint32_t flags;
    guint32 khz;
    std::uint32_t tuned;
};

void PrintTo(const TunerUnitCase &row, std::ostream *out) {
    *out << row.name;
}

class TunerUnits : public ::testing::TestWithParam<TunerUnitCase> {};

TEST_P(TunerUnits, TunerValuesInBothUnits) {
    const TunerUnitCase &c = GetParam();
    HandsetOptions options;
    options.tuner_flags = c.flags;
    Handset handset(options);
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    ASSERT_EQ(set_uint(handset, "frequency", c.khz), "ok");
    // The node receives the frequency in its own unit rather than in kHz.
    EXPECT_EQ(handset.radio().last_frequency(), c.tuned);
}

// Without flags the unit is a sixteenth of a MHz, rounded to nearest: 88100 kHz is 1409.6 and
// gives 1410, 88200 is 1411.2 and gives 1411. With the low-tuner flag the unit is a sixteenth of a
// kHz: 88100 × 16 = 1409600.
const TunerUnitCase kTunerUnitRows[] = {
    {"khz_88100", 0, 88100, 1410},
    {"khz_88200", 0, 88200, 1411},
    {"khz_100000", 0, 100000, 1600},
    {"low_tuner_khz_88100", sim::kVideoTunerLow, 88100, 1409600},
};

INSTANTIATE_TEST_SUITE_P(Properties, TunerUnits, ::testing::ValuesIn(kTunerUnitRows), kRowName);

// A calibration value and the power level text the daemon must write when it switches on.
struct CalibrationCase {
    const char *name;
    std::uint32_t calibrated;
    std::string written;
};

void PrintTo(const CalibrationCase &row, std::ostream *out) {
    *out << row.name;
}

class Calibrations : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibrations, PowerLevelFollowsTheCalibration) {
    const CalibrationCase &c = GetParam();
    HandsetOptions options;
    // Only the middle field of the calibration block varies between rows.
    options.calibration_block = HandsetOptions::calibration_block_with(1, c.calibrated, 1);
    Handset handset(options);
    ASSERT_SERVING(handset);
    EXPECT_EQ(handset.chip().read("power_level"), ""); /* nothing written at start */
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    EXPECT_EQ(handset.chip().read("power_level"), c.written);
}

// The written level is the calibrated value with a floor of 120: 0 and 118 both give 120, while
// 130 and 150 are written as they are.
const CalibrationCase kCalibrationRows[] = {{"calibrated_0", 0, "120\0"s},
                                            {"calibrated_118", 118, "120\0"s},
                                            {"calibrated_130", 130, "130\0"s},
                                            {"calibrated_150", 150, "150\0"s}};

INSTANTIATE_TEST_SUITE_P(Properties, Calibrations, ::testing::ValuesIn(kCalibrationRows), kRowName);

// Tries every pair of odd value and property name, including an unknown name, and checks the
// daemon answers each time and keeps running.
TEST(Properties, OddValuesNeverEndTheDaemon) {
    Handset handset;
    ASSERT_SERVING(handset);
    const char *properties[] = {"frequency", "state", "rds_ps", "rds_text", "version", "bogus"};
    std::vector<GVariant *> values = {
        g_variant_new_variant(g_variant_new_string("enabled")),
        g_variant_new_variant(g_variant_new_variant(g_variant_new_uint32(88100))),
        g_variant_new_strv(nullptr, 0),
        g_variant_new_parsed("[1, 2, 3]"),
        g_variant_new_parsed("{'a': <1>}"),
        g_variant_new_parsed("(1, 'x')"),
        g_variant_new_string(""),
        g_variant_new_string(std::string(100000, 'x').c_str()),
        g_variant_new_int64(-1),
        g_variant_new_double(88.1),
        g_variant_new_bytestring("88100"),
    };
    for (GVariant *value : values) {
        // Sinking takes ownership of the floating reference, so the value survives each set
        // consuming the extra reference given to it; the final unref frees it.
        g_variant_ref_sink(value);
        for (const char *property : properties) {
            sim::CallReply reply = handset.client().set(property, g_variant_ref(value));
            // Only the two RDS properties may accept any of these values, since some are strings
            // they can take, such as the empty string.
            EXPECT_FALSE(reply.ok() && std::string(property) != "rds_ps" &&
                         std::string(property) != "rds_text")
                << property;
            // Every refusal must carry error text.
            EXPECT_FALSE(reply.error.empty() && !reply.ok()) << property;
        }
        g_variant_unref(value);
    }
    /* Very long names are just unknown names. */
    EXPECT_EQ(outcome(handset.client().get(std::string(10000, 'n'))), "Property does not exist");
    // No accepted value turned the transmitter on.
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_TRUE(handset.daemon_process()->running());
}

} // namespace
