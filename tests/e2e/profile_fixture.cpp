/*
 * Starts and drives a ProfileHandset for tests shared by both profiles. start builds the Handset
 * and its ChipUnderTest, then waits for the daemon to serve. expect_only closes each check with a
 * sentinel Set, whose answer and announcement bound what counts as caused. card_polled counts the
 * sound card's control reads to know the mainline daemon has polled afresh.
 */
#include "profile_fixture.h"

namespace e2e {

void ProfileHandset::start(sim::Profile profile, sim::HandsetOptions options,
                           const std::function<void(sim::Handset &)> &before_start) {
    options.profile = profile;
    // Only mainline reads this section, and only while configure_routing is true.
    if (profile == sim::Profile::mainline && configure_routing) {
        options.configuration += "[sound-card]\nrouting-element=KESA Function\n";
    }
    handset_ = std::make_unique<sim::Handset>(std::move(options));
    chip_ = std::make_unique<ChipUnderTest>(*handset_);
    // Runs once Handset and chip exist, before ASSERT_SERVING.
    if (before_start) {
        before_start(*handset_);
    }
    ASSERT_SERVING(*handset_);
    ASSERT_TRUE(handset_->client().wait_for_events(1, 10s)); /* the start-up "info" */
    handset_->client().clear();
}

void ProfileHandset::switch_on() {
    ASSERT_EQ(set_string(*handset_, "state", "enabled"), "ok");
    // A switch-on causes two events; clearing them leaves later expectations counting from zero.
    ASSERT_TRUE(handset_->client().wait_for_events(2, 10s));
    handset_->client().clear();
}

void ProfileHandset::expect_only(const std::vector<sim::BusEvent> &expected) {
    sim::BusRecorder &client = handset_->client();
    client.wait_for_events(expected.size(), 10s);
    // The Set repeats the current frequency, and its reply and Changed end the list. The
    // comparison is exact, so an extra event fails: expect_only({}) waits for two events, exactly
    // those two.
    client.set_async_recorded("frequency", g_variant_new_uint32(*get_uint(*handset_, "frequency")));
    std::vector<sim::BusEvent> all = expected;
    all.push_back(reply_ok("frequency"));
    all.push_back(signal("Changed"));
    client.wait_for_events(all.size(), 10s);
    EXPECT_EQ(described(client.events()), described(all));
    client.clear();
}

/* One poll reads the jack control and, when configured, the routing element, then the
 * playback: the reads of two polls and one more mark a whole poll begun after now. */
bool ProfileHandset::card_polled() {
    if (handset_->options().profile != sim::Profile::mainline) {
        return true;
    }
    // Example: with a routing element per_poll is 2; from 10 reads it waits for 15.
    const int per_poll = handset_->routing_element() ? 2 : 1;
    const int reads = handset_->sound_card().elem_reads();
    return sim::wait_until(
        [&] { return handset_->sound_card().elem_reads() >= reads + 2 * per_poll + 1; }, 20s);
}

std::string ProfileHandset::state() {
    // "?" stands for a failed Get, so comparisons fail instead of dereferencing an empty value.
    return get_string(*handset_, "state").value_or("?");
}

std::string ProfileHandset::startable() {
    return get_string(*handset_, "startable").value_or("?");
}

} // namespace e2e
