/*
 * Ends the daemon with SIGTERM or SIGINT and checks what shutdown leaves on the radio node, the
 * chip attributes and the settings. When the transmitter is on, stopping mutes it and writes 0 to
 * the tone attributes without writing the power level. When it is off, nothing reaches the node or
 * the chip. The settings keep their values, so the next start restores the frequency.
 */
#include "e2e_support.h"

#include <csignal>

#include "base/bus_call.h"

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::Handset;

// Pilot tone attributes, each expected to read 0 after a stop while on.
const char *kTones[] = {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"};

// Sends SIGTERM and returns the daemon's exit status.
std::optional<int> stop(Handset &handset) {
    handset.daemon_process()->send_signal(SIGTERM);
    return handset.wait_for_daemon_exit(20s);
}

TEST(Stop, WhileOnMutesAndSilencesButLeavesTheSettings) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_uint(handset, "frequency", 100000), "ok");
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    // Clearing requests and attributes here means the checks below see only what shutdown did.
    handset.radio().clear_requests();
    handset.chip().reset_all();
    handset.chip().capture("power_level");

    EXPECT_EQ(stop(handset), 0) << handset.daemon_stderr();
    // The single request is the mute, with value 1.
    ASSERT_EQ(handset.radio().requests().size(), 1u);
    EXPECT_EQ(handset.radio().mute_values().back(), 1);
    for (const char *tone : kTones) {
        EXPECT_EQ(handset.chip().text(tone), "0") << tone;
    }
    EXPECT_EQ(handset.chip().read("power_level"), "");
    // Shutdown leaves enabled stored as true, even though the next start comes up disabled.
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), true);
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), 100000);
    EXPECT_FALSE(handset.daemon_pid()) << "the name is released";
    EXPECT_EQ(handset.daemon_stderr(), "");

    /* The next start restores the frequency and, as every start, leaves the transmitter off. */
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_uint(handset, "frequency"), 100000u);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
}

TEST(Stop, WhileOffWritesNothingToTheChip) {
    /* Without an audio server no reading of the sink re-evaluates the tone meanwhile. */
    sim::HandsetOptions options;
    options.audio_server = false;
    Handset handset(options);
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_uint(handset, "frequency", 99000), "ok");
    handset.radio().clear_requests();
    handset.chip().reset_all();
    handset.client().clear();

    EXPECT_EQ(stop(handset), 0) << handset.daemon_stderr();
    // Nothing went to the radio node or to any chip attribute, and enabled stays stored as false.
    EXPECT_TRUE(handset.radio().requests().empty());
    for (std::string_view attribute : sim::ChipDevice::kAttributes) {
        EXPECT_EQ(handset.chip().read(attribute), "") << attribute;
    }
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), false);
    EXPECT_EQ(handset.daemon_stderr(), "");
}

TEST(Stop, InterruptEndsTheDaemonTheSameWay) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    size_t mutes = handset.radio().mute_values().size();
    handset.daemon_process()->send_signal(SIGINT);
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 0) << handset.daemon_stderr();
    std::vector<std::int32_t> values = handset.radio().mute_values();
    // SIGINT adds exactly one mute, of value 1, to those made before it.
    ASSERT_EQ(values.size(), mutes + 1);
    EXPECT_EQ(values.back(), 1);
}

} // namespace
