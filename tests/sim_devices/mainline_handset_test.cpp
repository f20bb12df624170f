// The simulated handset in the mainline profile: its parts are there, the handset's own
// services are not, and kesad serves in it.
#include "base/bus_call.h"
#include "base/wait_until.h"
#include "handset.h"
#include "values.h"

#include <gtest/gtest.h>

#include <fstream>

#include <linux/videodev2.h>

namespace {

using namespace std::chrono_literals;

// Asks the bus daemon through NameHasOwner whether `name` has an owner, expecting a "(b)" reply;
// when the call fails the flag stays FALSE, so a failed call reads as not owned.
bool owned(sim::Handset &handset, const char *name) {
    sim::CallReply reply = sim::call_and_wait(
        handset.system_bus().connection(),
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner"},
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"));
    gboolean has_owner = FALSE;
    if (reply.ok()) {
        g_variant_get(reply.value.get(), "(b)", &has_owner);
    }
    return has_owner != FALSE;
}

TEST(MainlineHandset, CarriesTheDistributionsPartsAndKesadServesOnTheModulator) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.configuration = "[transmitter]\nregion=americas\n";
    sim::Handset handset(options);
    // The distribution's services must be owned and the handset's own ones not; streaming `name`
    // shows which one broke the expectation.
    for (const char *name : {"org.freedesktop.UPower", "org.freedesktop.ModemManager1",
                             "org.freedesktop.PolicyKit1"}) {
        EXPECT_TRUE(owned(handset, name)) << name;
    }
    for (const char *name : {"org.freedesktop.Hal", "com.kavri.vorn", "com.kavri.gale"}) {
        EXPECT_FALSE(owned(handset, name)) << name;
    }
    EXPECT_EQ(handset.radio_switches().size(), 2u);
    EXPECT_EQ(handset.jack_control(), "Headphone Jack");
    EXPECT_FALSE(handset.routing_element());
    std::ifstream file(handset.folder() / "kesad.conf");
    // The written kesad.conf is the profile's [platform] section followed by options.configuration
    // exactly as it was given.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              "[platform]\nprofile=mainline\n[transmitter]\nregion=americas\n");

    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    EXPECT_EQ(sim::uint_value(handset.client().get("freq_step")), 200u) << "the configured region";
    EXPECT_EQ(sim::string_value(handset.client().get("startable")), "true");
    ASSERT_TRUE(handset.client().set("state", g_variant_new_string("enabled")).ok());
    // Enabling the state unmutes the emulated modulator, so its mute control reads 0 once the set
    // has returned.
    EXPECT_EQ(handset.modulator().value(V4L2_CID_AUDIO_MUTE), 0);
    /* A fact reaches it through the profile's hands. */
    handset.hands().headphones(true);
    // The headphones fact reaches the daemon asynchronously, so the test polls for up to 10s until
    // startable turns from "true" into the headphones reason.
    EXPECT_TRUE(sim::wait_until(
        [&] {
            return sim::string_value(handset.client().get("startable")) ==
                   "Headphones are connected";
        },
        10s));
}

TEST(MainlineHandset, PolkitCanBeLeftOut) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.polkit = false;
    sim::Handset handset(options);
    // With polkit left out its name has no owner, yet the daemon must still reach serving.
    EXPECT_FALSE(owned(handset, "org.freedesktop.PolicyKit1"));
    EXPECT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
}

} // namespace
