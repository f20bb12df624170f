#include <gtest/gtest.h>

#include "kesa_object.h"

namespace {

TEST(KesaObject, StartValues) {
    auto *obj = static_cast<KesaObject *>(g_object_new(KESA_TYPE_OBJECT, nullptr));
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->state, "initializing");
    EXPECT_STREQ(obj->rds_ps, "");
    EXPECT_STREQ(obj->rds_text, "");
    EXPECT_EQ(obj->freq_step, 100u);
    EXPECT_EQ(obj->radio_fd, -1);
    EXPECT_EQ(obj->bus_connection, nullptr);
    EXPECT_EQ(obj->gconf_client, nullptr);
    for (guint number :
         {obj->power_level, obj->calibrated_power_level, obj->frequency, obj->freq_max,
          obj->freq_min, obj->idle_exit_timer, obj->resume_timer, obj->auto_off_timer}) {
        EXPECT_EQ(number, 0u);
    }
    for (gint flag :
         {obj->offline, obj->headphones_connected, obj->usb_connected, obj->sink_running,
          obj->charger_connected, obj->call_active, obj->mixer_function_on, obj->suspended}) {
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(obj->mixer_function_elem, nullptr);
    EXPECT_EQ(obj->mixer, nullptr);
    EXPECT_EQ(obj->pa_context, nullptr);
    EXPECT_EQ(obj->pa_api, nullptr);
    g_object_unref(obj);
}

TEST(KesaObject, RegisteredOnceWithThreeSignals) {
    GType first = kesa_object_get_type();
    EXPECT_EQ(kesa_object_get_type(), first);
    EXPECT_STREQ(g_type_name(first), "KesaObject");
    EXPECT_EQ(g_type_parent(first), G_TYPE_OBJECT);

    auto *klass = static_cast<KesaObjectClass *>(g_type_class_ref(first));
    EXPECT_EQ(klass->changed_signal_id, g_signal_lookup("changed", first));
    EXPECT_EQ(klass->error_signal_id, g_signal_lookup("error", first));
    EXPECT_EQ(klass->info_signal_id, g_signal_lookup("info", first));
    GSignalQuery info;
    g_signal_query(klass->info_signal_id, &info);
    ASSERT_EQ(info.n_params, 3u);
    EXPECT_EQ(info.param_types[2], G_TYPE_STRV);
    EXPECT_EQ(info.return_type, G_TYPE_NONE);
    EXPECT_TRUE(info.signal_flags & G_SIGNAL_RUN_LAST);
    g_type_class_unref(klass);
}

} // namespace
