#include "component_rig.h"

#include "property_interface.h"
#include "startup.h"

namespace {

using component::armed_timer;
using component::expect_timer;

class IdleExit : public component::Rig {
  protected:
    bool get(const char *name) {
        GValue value = G_VALUE_INIT;
        GError *error = nullptr;
        gboolean ok = kesa_object_properties_get(obj, "", name, &value, &error);
        if (ok) {
            g_value_unset(&value);
        }
        g_clear_error(&error);
        return ok;
    }
    bool set_state(const char *state) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_string(&value, state);
        GError *error = nullptr;
        gboolean ok = kesa_object_properties_set(obj, "", "state", &value, &error);
        g_value_unset(&value);
        g_clear_error(&error);
        return ok;
    }
};

TEST_F(IdleExit, EveryCallRestartsTheMinuteWhileOff) {
    arm_idle_exit_timer(obj);
    guint first = obj->idle_exit_timer;
    expect_timer(first, idle_exit, kIdleExitDelayMs);

    EXPECT_TRUE(get("version"));
    EXPECT_NE(obj->idle_exit_timer, first);
    EXPECT_FALSE(armed_timer(first)) << "the old countdown goes";
    expect_timer(obj->idle_exit_timer, idle_exit, kIdleExitDelayMs);

    guint second = obj->idle_exit_timer;
    EXPECT_FALSE(get("no such property")); /* failed calls count too */
    EXPECT_FALSE(armed_timer(second));
    expect_timer(obj->idle_exit_timer, idle_exit, kIdleExitDelayMs);
}

TEST_F(IdleExit, NoCountdownWhileOnOrSuspended) {
    arm_idle_exit_timer(obj);
    guint countdown = obj->idle_exit_timer;
    ASSERT_TRUE(set_state("enabled"));
    EXPECT_EQ(obj->idle_exit_timer, 0u);
    EXPECT_FALSE(armed_timer(countdown));
    EXPECT_TRUE(get("state"));
    EXPECT_EQ(obj->idle_exit_timer, 0u);

    ASSERT_TRUE(set_state("disabled"));
    expect_timer(obj->idle_exit_timer, idle_exit, kIdleExitDelayMs);

    obj->suspended = 1;
    EXPECT_TRUE(get("frequency"));
    EXPECT_EQ(obj->idle_exit_timer, 0u);
}

TEST_F(IdleExit, SwitchingOffRemovesTheAutoOffTimerSwitchingOnDoesNot) {
    ASSERT_TRUE(set_state("enabled"));
    guint auto_off = obj->auto_off_timer;
    ASSERT_NE(auto_off, 0u);
    ASSERT_TRUE(set_state("enabled"));
    EXPECT_EQ(obj->auto_off_timer, auto_off);
    ASSERT_TRUE(set_state("disabled"));
    EXPECT_EQ(obj->auto_off_timer, 0u);
    EXPECT_FALSE(armed_timer(auto_off));
}

TEST_F(IdleExit, StateErrorRecordsItsTextFirstButSwitchingOffSucceeds) {
    close(obj->radio_fd);
    obj->radio_fd = -1; /* start-up found no radio node */
    kesa_object_set_state(obj, "error");
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    g_value_set_string(&value, "enabled");
    GError *error = nullptr;
    EXPECT_FALSE(kesa_object_properties_set(obj, "", "state", &value, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->message, "Device initialization failed");
    EXPECT_EQ(error->code, 0);
    EXPECT_EQ(error->domain, 32u);
    g_clear_error(&error);
    EXPECT_STREQ(obj->state, "error");

    g_value_set_string(&value, "disabled");
    EXPECT_TRUE(kesa_object_properties_set(obj, "", "state", &value, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_STREQ(obj->state, "disabled");
    g_value_unset(&value);
    obj->radio_fd = open("/dev/radio0", O_RDWR);
}

} // namespace
