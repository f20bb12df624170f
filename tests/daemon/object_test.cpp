/*
 * Checks that the KesaObject type is registered only once, under that name and as a child of
 * GObject, that its class keeps the ids of its changed, error and info signals, and that a new
 * instance starts with calls null.
 */
#include <gtest/gtest.h>

#include "bus/kesa_object.h"

namespace {

TEST(KesaObject, RegisteredOnceWithThreeSignals) {
    GType first = kesa_object_get_type();
    EXPECT_EQ(kesa_object_get_type(), first);
    EXPECT_STREQ(g_type_name(first), "KesaObject");
    EXPECT_EQ(g_type_parent(first), G_TYPE_OBJECT);

    // Referencing the class initialises it if needed, so its cached signal ids are filled in; the
    // unref at the end balances this reference.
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

TEST(KesaObject, StartsWithoutCallsToAnswer) {
    auto *obj = static_cast<KesaObject *>(g_object_new(KESA_TYPE_OBJECT, nullptr));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->calls, nullptr);
    g_object_unref(obj);
}

} // namespace
