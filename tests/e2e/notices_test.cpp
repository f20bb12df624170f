#include "e2e_support.h"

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
    handset.client().set_async_recorded("rds_text",
                                        g_variant_new_string(std::string(65, 'x').c_str()));
    handset.client().set_async_recorded("frequency", g_variant_new_uint32(90000));
    handset.client().set_async_recorded("state", g_variant_new_string("on"));
    handset.client().set_async_recorded("rds_ps", g_variant_new_string("Kesa"));
    handset.client().set_async_recorded("rds_text", g_variant_new_string("Hello"));
    expect_events({reply_error("rds_text", "Invalid RDS text"), reply_ok("frequency"),
                   reply_error("state", "Unknown state"), reply_ok("rds_ps"), reply_ok("rds_text"),
                   signal("Changed"), signal("Changed"), signal("Changed")});
}

TEST_F(Notices, TwoSetsInOnePassGiveTwoPairs) {
    handset.client().set_async_recorded("state", g_variant_new_string("enabled"));
    handset.client().set_async_recorded("state", g_variant_new_string("disabled"));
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
