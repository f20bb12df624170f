#include "e2e_support.h"

#include <csignal>

#include "base/bus_call.h"

namespace {

using namespace e2e;
using sim::BusEvent;
using sim::Handset;

class Notices : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_SERVING(handset);
        handset.client().clear();
    }
    /* Waits for exactly `expected` (and lets a stray extra event show up in the comparison). */
    void expect_events(const std::vector<BusEvent> &expected) {
        handset.client().wait_for_events(expected.size(), 10s);
        EXPECT_EQ(described(handset.client().events()), described(expected));
        handset.client().clear();
    }
    Handset handset;
};

TEST_F(Notices, StateSetRepliesThenAnnouncesChangedThenInfo) {
    handset.client().set_async_recorded("state", g_variant_new_string("enabled"));
    expect_events({reply_ok("state"), signal("Changed"), info("1")});
    /* Already enabled: still a success with its own pair. */
    handset.client().set_async_recorded("state", g_variant_new_string("enabled"));
    expect_events({reply_ok("state"), signal("Changed"), info("1")});
    handset.client().set_async_recorded("state", g_variant_new_string("disabled"));
    expect_events({reply_ok("state"), signal("Changed"), info("0")});
}

TEST_F(Notices, ValueSetsAnnounceChangedAloneAndFailuresNothing) {
    /* One call at a time: whatever a call announces goes out before the next call arrives,
     * so a stray notice of a failed call would show up ahead of the next reply. */
    struct Step {
        const char *property;
        GVariant *value;
        std::vector<BusEvent> events;
    };
    const std::string too_long(65, 'x');
    const std::vector<Step> steps{
        {"rds_text", g_variant_new_string("Hello"), {reply_ok("rds_text"), signal("Changed")}},
        {"rds_text",
         g_variant_new_string(too_long.c_str()),
         {reply_error("rds_text", "Invalid RDS text")}},
        {"frequency", g_variant_new_uint32(90000), {reply_ok("frequency"), signal("Changed")}},
        {"state", g_variant_new_string("on"), {reply_error("state", "Unknown state")}},
        {"rds_ps", g_variant_new_string("Kesa"), {reply_ok("rds_ps"), signal("Changed")}},
        {"frequency", g_variant_new_uint32(88100), {reply_ok("frequency"), signal("Changed")}},
    };
    std::vector<BusEvent> expected;
    for (const Step &step : steps) {
        handset.client().set_async_recorded(step.property, step.value);
        expected.insert(expected.end(), step.events.begin(), step.events.end());
        handset.client().wait_for_events(expected.size(), 10s);
    }
    EXPECT_EQ(described(handset.client().events()), described(expected));
}

/* Holds the daemon stopped while both calls reach its socket, so that it reads them in one go. */
TEST_F(Notices, TwoSetsInOnePassGiveTwoPairs) {
    const std::optional<pid_t> daemon = handset.daemon_pid();
    ASSERT_TRUE(daemon);
    ASSERT_EQ(kill(*daemon, SIGSTOP), 0);
    handset.client().set_async_recorded("state", g_variant_new_string("enabled"));
    handset.client().set_async_recorded("state", g_variant_new_string("disabled"));
    /* The bus handles one sender's messages in order: once it answers this, both calls have been
     * routed to the daemon. */
    const sim::CallReply bus_id = sim::bus_round_trip(handset.client().connection());
    ASSERT_EQ(kill(*daemon, SIGCONT), 0);
    ASSERT_TRUE(bus_id.ok()) << bus_id.error;
    /* Each "info" carries the state at the moment it runs: both after the second switch. */
    expect_events({reply_ok("state"), reply_ok("state"), signal("Changed"), info("0"),
                   signal("Changed"), info("0")});
}

TEST_F(Notices, PolicyDaemonHearsTheStateWheneverItsNameChangesOwner) {
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    ASSERT_TRUE(handset.client().wait_for_events(2, 10s));
    handset.client().clear();
    ASSERT_TRUE(handset.policy().take_other_name());
    ASSERT_TRUE(handset.policy().take_name());
    ASSERT_TRUE(handset.policy().release_other_name());
    ASSERT_TRUE(handset.policy().release_name());
    /* A frequency Set marks the end: nothing of the other name may come before it. */
    handset.client().set_async_recorded("frequency", g_variant_new_uint32(88100));
    expect_events({info("1"), info("1"), reply_ok("frequency"), signal("Changed")});
}

TEST(NoticesAtStart, FirstInfoGoesOutBeforeAnyCall) {
    sim::HandsetOptions options;
    options.region = std::vector<std::uint8_t>{6};
    Handset handset(options);
    ASSERT_SERVING(handset);
    ASSERT_TRUE(handset.client().wait_for_events(1, 10s));
    EXPECT_EQ(described(handset.client().events()), described({info("0")}));
}

} // namespace
