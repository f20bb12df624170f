/*
 * Switches the transmitter on and off through the state property. It checks the order of requests
 * on the radio node, the mute history, the chip attributes and the stored enabled flag. It also
 * covers a failing tuner request and a missing power level attribute.
 */
#include "e2e_support.h"

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::Handset;
using sim::RadioRequest;

// Keeps only the request codes, in order, for comparison with expected sequences.
std::vector<unsigned long> request_numbers(const std::vector<RadioRequest> &requests) {
    std::vector<unsigned long> numbers;
    for (const RadioRequest &request : requests) {
        numbers.push_back(request.request);
    }
    return numbers;
}

TEST(Switching, OnUnmutesPowersTunesAndPowersAgain) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_uint(handset, "frequency", 100000), "ok");
    handset.radio().clear_requests();
    handset.chip().capture("power_level");
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");

    std::vector<RadioRequest> requests = handset.radio().requests();
    // Switching on sends one control request, the unmute, then sets the tuner, reads it back and
    // sets the frequency.
    EXPECT_EQ(request_numbers(requests),
              (std::vector<unsigned long>{sim::kVidiocSCtrl, sim::kVidiocSTuner, sim::kVidiocGTuner,
                                          sim::kVidiocSFreq}));
    // The mute history outlasts clear_requests: the 1 is from start-up and the 0 from switching
    // on.
    EXPECT_EQ(handset.radio().mute_values(), (std::vector<std::int32_t>{1, 0}));
    // 100000 kHz in sixteenths of a MHz is 1600.
    EXPECT_EQ(handset.radio().last_frequency(), 1600u);
    /* Once before tuning, once after. */
    EXPECT_EQ(handset.chip().read("power_level"), "150\0"
                                                  "150\0"s);
    EXPECT_EQ(handset.chip().read("tone_frequency"), "1760\0"s);
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), true);
    EXPECT_EQ(get_string(handset, "state"), "enabled");
}

TEST(Switching, OffOnlyMutesAndSilencesTheTone) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    handset.radio().clear_requests();
    handset.chip().capture("power_level");
    ASSERT_EQ(set_string(handset, "state", "disabled"), "ok");
    std::vector<RadioRequest> requests = handset.radio().requests();
    // Switching off sends only the mute request and writes no power level.
    ASSERT_EQ(request_numbers(requests), std::vector<unsigned long>{sim::kVidiocSCtrl});
    EXPECT_EQ(handset.radio().mute_values().back(), 1);
    EXPECT_EQ(handset.chip().read("power_level"), "");
    for (const char *tone : {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"}) {
        EXPECT_EQ(handset.chip().text(tone), "0") << tone;
    }
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), false);
}

TEST(Switching, FailingTunerLeavesTheTransmitterOnAndReports) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    // The failure is armed after enabling, so the switch-on itself succeeds.
    handset.radio().fail_request(sim::kVidiocGTuner, EIO);
    handset.radio().clear_requests();
    handset.chip().capture("power_level");
    EXPECT_EQ(set_uint(handset, "frequency", 107900), "Frequency could not be set");
    /* The remaining requests are skipped; the power level is written all the same. */
    EXPECT_EQ(request_numbers(handset.radio().requests()),
              (std::vector<unsigned long>{sim::kVidiocSTuner, sim::kVidiocGTuner}));
    // One power write here, against the two of a successful switch-on.
    EXPECT_EQ(handset.chip().read("power_level"), "150\0"s);
    EXPECT_EQ(get_string(handset, "state"), "enabled");
    EXPECT_NE(handset.daemon_stderr().find("kesad Could not set frequency: Input/output error"),
              std::string::npos);
}

TEST(Switching, FailingPowerLevelRefusesToSwitchOn) {
    Handset handset;
    ASSERT_SERVING(handset);
    handset.chip().remove("power_level");
    EXPECT_EQ(set_string(handset, "state", "enabled"), "Failed to change kesa state");
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    // Start-up's mute, the attempt's unmute, and the mute that undoes it when the power level
    // cannot be opened.
    EXPECT_EQ(handset.radio().mute_values(), (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), false);
    EXPECT_NE(handset.daemon_stderr().find("kesad Could not open kesa power level file: No such "
                                           "file or directory"),
              std::string::npos)
        << handset.daemon_stderr();
}

} // namespace
