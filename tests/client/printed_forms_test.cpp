// The status block, its JSON form and the monitor's descriptions.
#include <gtest/gtest.h>

#include "status_text.h"
#include "json_text.h"
#include "signal_lines.h"

namespace {

// 107950 kHz is off a 0.1 MHz grid but on this 50 kHz step. rds_text holds a quote, a newline and
// a backslash, to exercise every escape.
kesactl::DeviceStatus sample() {
    kesactl::DeviceStatus status;
    status.version = 1;
    status.state = "disabled";
    status.startable = "Headphones are connected";
    status.frequency = 107950;
    status.freq_min = 88100;
    status.freq_max = 107900;
    status.freq_step = 50;
    status.rds_ps = "KesaFM";
    status.rds_text = "He said \"hi\"\n\\";
    return status;
}

// 107950 kHz prints as 107.95 MHz and a 50 kHz step as 0.05 MHz. In the text, the quote becomes
// \", the newline \n and the backslash \\.
TEST(KesactlPrints, StatusBlockShowsEveryPropertyReadably) {
    EXPECT_EQ(kesactl::status_text(sample()),
              "state:      disabled\n"
              "startable:  no: Headphones are connected\n"
              "frequency:  107.95 MHz (band 88.1-107.9 MHz, step 0.05 MHz)\n"
              "RDS name:   \"KesaFM\"\n"
              "RDS text:   \"He said \\\"hi\\\"\\n\\\\\"\n"
              "interface:  version 1\n");
}

TEST(KesactlPrints, JsonKeepsTheBusNamesAndEscapes) {
    EXPECT_EQ(kesactl::status_json(sample()),
              "{\"version\":1,\"state\":\"disabled\",\"startable\":\"Headphones are connected\","
              "\"frequency\":107950,\"freq_min\":88100,\"freq_max\":107900,\"freq_step\":50,"
              "\"rds_ps\":\"KesaFM\",\"rds_text\":\"He said \\\"hi\\\"\\n\\\\\"}\n");
    EXPECT_EQ(kesactl::json_string(std::string("a\x01\tb\xc3\xa9", 6)), "\"a\\u0001\\tb\xc3\xa9\"");
}

// Equal statuses give a placeholder. Differences are joined by "; " in the block's property order,
// frequencies in MHz.
TEST(KesactlPrints, ChangesListOnlyWhatDiffers) {
    kesactl::DeviceStatus before = sample();
    kesactl::DeviceStatus after = before;
    EXPECT_EQ(kesactl::describe_changes(before, after), "(no property changed)");
    after.state = "enabled";
    after.frequency = 100000;
    EXPECT_EQ(kesactl::describe_changes(before, after),
              "state disabled -> enabled; frequency 107.95 MHz -> 100.0 MHz");
    // With no previous status, all nine fields of DeviceStatus count as changed.
    EXPECT_EQ(kesactl::changed_properties(std::nullopt, after).size(), 9u);
}

// Known error names get their meaning in parentheses, and an unknown one is printed bare. For
// info, "1" means the transmitter is on and "0" off.
TEST(KesactlPrints, SignalsCarryTheirMeaning) {
    EXPECT_EQ(kesactl::describe_error("kesa_ni_cable_error"),
              "kesa_ni_cable_error (headphones connected)");
    EXPECT_EQ(kesactl::describe_error("kesa_ni_transmitter_error"),
              "kesa_ni_transmitter_error (FM transmitter gone)");
    EXPECT_EQ(kesactl::describe_error("kesa_ni_other"), "kesa_ni_other");
    EXPECT_EQ(kesactl::describe_info({"connected", "1"}, {"kesa"}),
              "connected, 1, [kesa] (transmitter on)");
    EXPECT_EQ(kesactl::describe_info({"connected", "0"}, {"kesa"}),
              "connected, 0, [kesa] (transmitter off)");
}

} // namespace
