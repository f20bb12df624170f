#include "component_rig.h"

#include "enable.h"
#include "startup.h"
#include "suspension.h"

namespace {

using component::armed_timer;
using component::expect_timer;

class Suspension : public component::Rig {};

void record_error(KesaObject *obj, const char *id, gpointer log) {
    static_cast<std::vector<std::string> *>(log)->push_back(std::string(id) + " while " +
                                                            obj->state);
}

TEST_F(Suspension, SuspendSignalsFirstThenSwitchesOffAndOpensTheWindow) {
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    std::vector<std::string> errors;
    g_signal_connect(obj, "error", G_CALLBACK(record_error), &errors);
    suspend_transmitter(obj, "kesa_ni_cable_error");
    EXPECT_EQ(errors, std::vector<std::string>{"kesa_ni_cable_error while enabled"});
    EXPECT_STREQ(obj->state, "disabled");
    EXPECT_EQ(obj->suspended, 1);
    expect_timer(obj->resume_timer, on_suspend_timeout, kResumeWindowSeconds * 1000);
}

TEST_F(Suspension, ResumeClosesTheWindowAndSwitchesOn) {
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    suspend_transmitter(obj, nullptr);
    guint window = obj->resume_timer;
    resume_transmitter(obj);
    EXPECT_STREQ(obj->state, "enabled");
    EXPECT_EQ(obj->suspended, 0);
    EXPECT_EQ(obj->resume_timer, 0u);
    EXPECT_FALSE(armed_timer(window));
}

TEST_F(Suspension, SwitchingOffCancelsAPendingResume) {
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    suspend_transmitter(obj, nullptr);
    guint window = obj->resume_timer;
    ASSERT_EQ(set_enabled(obj, FALSE), Result::done); /* already disabled */
    EXPECT_EQ(obj->suspended, 0);
    EXPECT_EQ(obj->resume_timer, 0u);
    EXPECT_FALSE(armed_timer(window));
}

TEST_F(Suspension, EndOfTheWindowArmsTheIdleExitOnlyWhileOff) {
    obj->suspended = 1;
    obj->resume_timer = 12345; /* the source that is running out */
    EXPECT_FALSE(on_suspend_timeout(obj));
    EXPECT_EQ(obj->suspended, 0);
    EXPECT_EQ(obj->resume_timer, 0u);
    expect_timer(obj->idle_exit_timer, idle_exit, kIdleExitDelayMs);
    kesa_object_remove_timer(&obj->idle_exit_timer);

    /* Switched on by a client during the window: the daemon keeps running. */
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    obj->suspended = 1;
    EXPECT_FALSE(on_suspend_timeout(obj));
    EXPECT_EQ(obj->suspended, 0);
    EXPECT_EQ(obj->idle_exit_timer, 0u);
}

TEST_F(Suspension, AutoOffSuspendsOnlyASilentEnabledTransmitter) {
    struct Case {
        const char *name;
        bool enabled;
        int suspended, sink_running, function_on;
        bool suspends;
    };
    const Case cases[] = {
        {"silent", true, 0, 0, 0, true},         {"sink without function", true, 0, 1, 0, true},
        {"audio flowing", true, 0, 1, 1, false}, {"already suspended", true, 1, 0, 0, false},
        {"off", false, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_enabled(obj, c.enabled);
        obj->suspended = c.suspended;
        obj->sink_running = c.sink_running;
        obj->mixer_function_on = c.function_on;
        kesa_object_remove_timer(&obj->auto_off_timer);
        obj->auto_off_timer = 777; /* the firing timer's id */
        EXPECT_FALSE(on_auto_off_timeout(obj));
        EXPECT_EQ(obj->auto_off_timer, 0u);
        if (c.suspends) {
            EXPECT_STREQ(obj->state, "disabled");
            EXPECT_EQ(obj->suspended, 1);
            expect_timer(obj->resume_timer, on_suspend_timeout, kResumeWindowSeconds * 1000);
        } else {
            EXPECT_STREQ(obj->state, c.enabled ? "enabled" : "disabled");
            EXPECT_EQ(obj->suspended, c.suspended);
        }
        obj->sink_running = obj->mixer_function_on = 0;
        set_enabled(obj, FALSE);
    }
}

} // namespace
