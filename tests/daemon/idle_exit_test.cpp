#include "component_rig.h"

#include "bus/kesa_object.h"
#include "bus/notices.h"
#include "bus/property_calls.h"
#include "glib_owners.h"
#include "root/idle_exit.h"

namespace {

using namespace std::chrono_literals;
using kesa::TransmitterState;

// Answers a property call with the reply's outcome: "ok" or the error's text.
std::string set_state(kesa::PropertyCalls &calls, const char *state) {
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    g_value_set_string(&value, state);
    kesa::ErrorSlot error;
    gboolean ok = calls.set("state", &value, error.out());
    g_value_unset(&value);
    return ok ? "ok" : error->message;
}

// Property calls on a transmitter, with an idle exit of 200 ms that counts its expiries.
class IdleExit : public component::Rig {
  protected:
    void SetUp() override {
        component::Rig::SetUp();
        object_.reset(static_cast<KesaObject *>(g_object_new(KESA_TYPE_OBJECT, nullptr)));
        notices_ = std::make_unique<kesa::Notices>(object_.get(), tx());
        idle_exit_ = std::make_unique<kesa::IdleExit>([this] { return tx().idle(); },
                                                      [this] { ++expiries; }, 200ms);
        calls_ = std::make_unique<kesa::PropertyCalls>(tx(), *notices_, *idle_exit_);
    }
    void TearDown() override {
        calls_.reset();
        idle_exit_.reset();
        notices_.reset();
        object_.reset();
        component::Rig::TearDown();
    }
    bool get(const char *name) {
        GValue value = G_VALUE_INIT;
        kesa::ErrorSlot error;
        gboolean ok = calls_->get(name, &value, error.out());
        if (ok) {
            g_value_unset(&value);
        }
        return ok;
    }
    std::string set_state(const char *state) { return ::set_state(*calls_, state); }
    kesa::IdleExit &idle_exit() { return *idle_exit_; }
    kesa::Notices &notices() { return *notices_; }

    int expiries = 0;

  private:
    kesa::ObjectOwner<KesaObject> object_;
    std::unique_ptr<kesa::Notices> notices_;
    std::unique_ptr<kesa::IdleExit> idle_exit_;
    std::unique_ptr<kesa::PropertyCalls> calls_;
};

TEST_F(IdleExit, EveryCallRestartsTheCountdownWhileOff) {
    idle_exit().arm();
    /* Calls, failed ones too, that keep coming hold the daemon up past its delay. */
    auto end = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < end) {
        EXPECT_TRUE(get("version"));
        EXPECT_FALSE(get("no such property"));
        eventually([] { return false; }, 20ms);
    }
    EXPECT_EQ(expiries, 0);
    EXPECT_TRUE(idle_exit().armed());
    EXPECT_TRUE(eventually([&] { return expiries == 1; })) << "quiet: the countdown ends";
    EXPECT_FALSE(idle_exit().armed());
}

// A Set waiting for its authorization is a call in progress: Gets answered meanwhile, and the
// end of the resume window, do not restart the countdown under it.
TEST_F(IdleExit, NoCountdownWhileACallWaitsAcrossOthers) {
    idle_exit().arm();
    idle_exit().call_started(); /* a Set waits for polkit */
    EXPECT_TRUE(get("version"));
    idle_exit().arm(); /* the resume window closed */
    EXPECT_FALSE(idle_exit().armed());
    EXPECT_FALSE(eventually([&] { return expiries > 0; }, 400ms));
    idle_exit().call_finished();
    EXPECT_TRUE(idle_exit().armed());
    EXPECT_TRUE(eventually([&] { return expiries == 1; }));
}

TEST_F(IdleExit, NoCountdownWhileOnOrSuspended) {
    idle_exit().arm();
    ASSERT_EQ(set_state("enabled"), "ok");
    EXPECT_FALSE(idle_exit().armed());
    EXPECT_TRUE(get("state"));
    EXPECT_FALSE(idle_exit().armed());

    ASSERT_EQ(set_state("disabled"), "ok");
    EXPECT_TRUE(idle_exit().armed());

    ASSERT_EQ(set_state("enabled"), "ok");
    tx().call_read(true); /* suspended: the transmitter may come back by itself */
    ASSERT_TRUE(tx().suspended());
    EXPECT_TRUE(get("frequency"));
    EXPECT_FALSE(idle_exit().armed());
}

TEST_F(IdleExit, SwitchingOffRemovesTheAutoOffTimerSwitchingOnDoesNot) {
    ASSERT_EQ(set_state("enabled"), "ok");
    ASSERT_TRUE(tx().auto_off_armed());
    ASSERT_EQ(set_state("enabled"), "ok");
    EXPECT_TRUE(tx().auto_off_armed());
    ASSERT_EQ(set_state("disabled"), "ok");
    EXPECT_FALSE(tx().auto_off_armed());
}

// A transmitter whose start-up found no radio node.
TEST_F(IdleExit, StateErrorRecordsItsTextFirstButSwitchingOffSucceeds) {
    kesa::FixedChipHolder unopened(std::make_unique<kesa::HandsetChip>());
    kesa::Transmitter failed({unopened, settings()}, events());
    failed.mark_failed();
    kesa::PropertyCalls calls(failed, notices(), idle_exit());

    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    g_value_set_string(&value, "enabled");
    kesa::ErrorSlot error;
    EXPECT_FALSE(calls.set("state", &value, error.out()));
    g_value_unset(&value);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "Device initialization failed");
    EXPECT_EQ(error->code, 0);
    EXPECT_EQ(error->domain, 32u);
    EXPECT_EQ(failed.state(), TransmitterState::error);
    /* So does a value no property takes, which the argument screen hands over. */
    kesa::ErrorSlot container;
    EXPECT_FALSE(calls.set("state", nullptr, container.out()));
    ASSERT_TRUE(container);
    EXPECT_STREQ(container->message, "Device initialization failed");

    EXPECT_EQ(::set_state(calls, "disabled"), "ok");
    EXPECT_EQ(failed.state(), TransmitterState::disabled);
    notices().drop_pending();
}

} // namespace
