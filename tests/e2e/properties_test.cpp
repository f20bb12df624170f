#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;
using sim::HandsetOptions;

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
    EXPECT_FALSE(handset.client().get_all().ok());
}

TEST(Properties, ErrorRepliesOfAnOrdinaryHandset) {
    Handset handset;
    ASSERT_SERVING(handset);
    struct Case {
        std::function<sim::CallReply()> call;
        const char *text;
    };
    sim::BusRecorder &client = handset.client();
    auto set = [&](const char *name, GVariant *value) {
        return [&client, name, value] { return client.set(name, g_variant_ref_sink(value)); };
    };
    const Case cases[] = {
        {[&] { return client.get("frequency_min"); }, "Property does not exist"},
        {[&] { return client.get("Frequency"); }, "Property does not exist"},
        {[&] { return client.get(""); }, "Property does not exist"},
        {set("version", g_variant_new_uint32(2)), "Property is read only"},
        {set("frequency_min", g_variant_new_uint32(88100)), "Property is read only"},
        {set("frequency_max", g_variant_new_uint32(88100)), "Property is read only"},
        {set("frequency_step", g_variant_new_uint32(100)), "Property is read only"},
        {set("startable", g_variant_new_string("true")), "Property is read only"},
        {set("freq_min", g_variant_new_uint32(88100)), "Property does not exist"},
        {set("freq_max", g_variant_new_uint32(88100)), "Property does not exist"},
        {set("freq_step", g_variant_new_uint32(100)), "Property does not exist"},
        {set("volume", g_variant_new_uint32(1)), "Property does not exist"},
        {set("frequency", g_variant_new_uint32(88150)), "Frequency is not currently allowed"},
        {set("frequency", g_variant_new_string("88100")), "Frequency is not currently allowed"},
        {set("state", g_variant_new_string("Enabled")), "Unknown state"},
        {set("state", g_variant_new_string("on")), "Unknown state"},
        {set("state", g_variant_new_uint32(1)), "Unknown state"},
        {set("rds_ps", g_variant_new_uint32(1)), "Invalid RDS station name"},
        {set("rds_text", g_variant_new_string(std::string(65, 't').c_str())), "Invalid RDS text"},
        {set("rds_text", g_variant_new_boolean(TRUE)), "Invalid RDS text"},
    };
    for (const Case &c : cases) {
        sim::CallReply reply = c.call();
        EXPECT_FALSE(reply.ok()) << c.text;
        EXPECT_EQ(reply.error, c.text);
    }
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
}

TEST(Properties, ErrorCodesTravelInTheErrorName) {
    Handset handset;
    ASSERT_SERVING(handset);
    EXPECT_NE(handset.client().get("nothing").error_name.find("Code16"), std::string::npos)
        << handset.client().get("nothing").error_name;
    EXPECT_NE(handset.client().set("version", g_variant_new_uint32(1)).error_name.find("Code9"),
              std::string::npos);
    handset.chip().remove("rds_radio_text");
    sim::CallReply failed = handset.client().set("rds_text", g_variant_new_string("x"));
    EXPECT_EQ(failed.error, "RDS text could not be set");
    EXPECT_NE(failed.error_name.find("Code0"), std::string::npos) << failed.error_name;
}

TEST(Properties, FailingAttributesAndRadioRequests) {
    Handset handset;
    ASSERT_SERVING(handset);
    handset.chip().remove("rds_ps_name");
    EXPECT_EQ(set_string(handset, "rds_ps", "Radio"), "RDS station name could not be set");
    EXPECT_EQ(get_string(handset, "rds_ps"), "Kavri   ");
    handset.chip().make_unwritable("rds_radio_text");
    EXPECT_EQ(set_string(handset, "rds_text", "news"), "RDS text could not be set");
    EXPECT_EQ(get_string(handset, "rds_text"), " ");

    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    handset.radio().fail_request(sim::kVidiocSFreq, EIO);
    EXPECT_EQ(set_uint(handset, "frequency", 90000), "Frequency could not be set");
    /* Stored before the chip was programmed, and the state is left alone. */
    EXPECT_EQ(get_uint(handset, "frequency"), 90000u);
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), 90000);
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    std::string messages = handset.daemon_stderr();
    EXPECT_NE(
        messages.find("kesad Could not open rds station name file: No such file or directory\n"),
        std::string::npos)
        << messages;
    EXPECT_NE(messages.find("kesad Could not set rds info text: "), std::string::npos) << messages;
    EXPECT_NE(messages.find("kesad Could not set frequency: Input/output error\n"),
              std::string::npos)
        << messages;
}

TEST(Properties, FrequencyGridOfBothSteps) {
    struct Case {
        std::uint8_t region;
        std::vector<std::pair<guint32, bool>> frequencies;
    };
    const Case cases[] = {
        {2,
         {{88100, true},
          {88150, false},
          {88000, false},
          {107900, true},
          {108000, false},
          {88200, true}}},
        {4, {{88100, true}, {88200, false}, {88300, true}, {107900, true}, {108100, false}}},
        {0, {{88100, false}, {0, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.region));
        HandsetOptions options;
        options.region = std::vector<std::uint8_t>{c.region};
        Handset handset(options);
        ASSERT_SERVING(handset);
        std::size_t requests_at_start = handset.radio().requests().size();
        for (auto [khz, accepted] : c.frequencies) {
            EXPECT_EQ(set_uint(handset, "frequency", khz),
                      accepted ? "ok" : "Frequency is not currently allowed")
                << khz;
            if (accepted) {
                EXPECT_EQ(get_uint(handset, "frequency"), khz);
            }
        }
        /* Off, nothing reaches the radio node or the power level. */
        EXPECT_EQ(handset.radio().requests().size(), requests_at_start);
        EXPECT_EQ(handset.chip().read("power_level"), "");
    }
}

TEST(Properties, RdsTextsReachTheChipAsItExpectsThem) {
    Handset handset;
    ASSERT_SERVING(handset);
    using namespace std::string_literals;
    struct Case {
        const char *property;
        std::string value;
        const char *attribute;
        std::string bytes;
        std::string published;
    };
    const Case cases[] = {
        {"rds_text", std::string(64, 'a'), "rds_radio_text", std::string(64, 'a') + '\0',
         std::string(64, 'a')},
        {"rds_text", "", "rds_radio_text", "\0"s, ""},
        {"rds_text", "Traffic news", "rds_radio_text", "Traffic news\0"s, "Traffic news"},
        {"rds_ps", "", "rds_ps_name", "        \0"s, ""},
        {"rds_ps", "FM", "rds_ps_name", "FM      \0"s, "FM"},
        {"rds_ps", "0123456789", "rds_ps_name", "01234567\0"s, "0123456789"},
    };
    for (const Case &c : cases) {
        handset.chip().reset(c.attribute);
        EXPECT_EQ(set_string(handset, c.property, c.value), "ok") << c.value;
        EXPECT_EQ(handset.chip().read(c.attribute), c.bytes) << c.value;
        EXPECT_EQ(get_string(handset, c.property), c.published);
    }
}

TEST(Properties, TunerValuesInBothUnits) {
    struct Case {
        std::uint32_t flags;
        guint32 khz;
        std::uint32_t tuned;
    };
    const Case cases[] = {{0, 88100, 1410},
                          {0, 88200, 1411},
                          {0, 100000, 1600},
                          {sim::kVideoTunerLow, 88100, 1409600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.khz);
        HandsetOptions options;
        options.tuner_flags = c.flags;
        Handset handset(options);
        ASSERT_SERVING(handset);
        ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
        ASSERT_EQ(set_uint(handset, "frequency", c.khz), "ok");
        EXPECT_EQ(handset.radio().last_frequency(), c.tuned);
    }
}

TEST(Properties, PowerLevelFollowsTheCalibration) {
    using namespace std::string_literals;
    struct Case {
        std::uint32_t calibrated;
        std::string written;
    };
    const Case cases[] = {{0, "120\0"s}, {118, "120\0"s}, {130, "130\0"s}, {150, "150\0"s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.calibrated);
        HandsetOptions options;
        options.calibration_block = HandsetOptions::calibration_block_with(1, c.calibrated, 1);
        Handset handset(options);
        ASSERT_SERVING(handset);
        EXPECT_EQ(handset.chip().read("power_level"), ""); /* nothing written at start */
        ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
        EXPECT_EQ(handset.chip().read("power_level"), c.written);
    }
}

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
        g_variant_ref_sink(value);
        for (const char *property : properties) {
            sim::CallReply reply = handset.client().set(property, g_variant_ref(value));
            EXPECT_FALSE(reply.ok() && std::string(property) != "rds_ps" &&
                         std::string(property) != "rds_text")
                << property;
            EXPECT_FALSE(reply.error.empty() && !reply.ok()) << property;
        }
        g_variant_unref(value);
    }
    /* Very long names are just unknown names. */
    EXPECT_EQ(outcome(handset.client().get(std::string(10000, 'n'))), "Property does not exist");
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_TRUE(handset.daemon_process()->running());
}

} // namespace
