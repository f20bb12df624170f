/*
 * Registers the KesaObject GType once, with three signals and its D-Bus glue, and gives each new
 * instance its defaults. It also supplies small helpers for the object's owned strings, its state
 * and its timer source ids.
 */
#include "kesa_object.h"

#include <cstring>

#include "property_interface.h"

#include "kesa-device-glue.h"

static void kesa_object_class_init(KesaObjectClass *klass, gpointer) {
    g_assert(klass != NULL);
    GType type = G_TYPE_FROM_CLASS(klass);
    // "changed" has no arguments and "error" carries one string. "info" carries two strings and a
    // string array, and since no marshaller is given it uses GLib's generic one.
    klass->changed_signal_id = g_signal_new("changed", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                            g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
    klass->error_signal_id =
        g_signal_new("error", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                     g_cclosure_marshal_VOID__STRING, G_TYPE_NONE, 1, G_TYPE_STRING);
    klass->info_signal_id =
        g_signal_new("info", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 3,
                     G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRV);
    // Binds the generated D-Bus method table to this type.
    dbus_g_object_type_install_info(type, &dbus_glib_kesa_object_object_info);
}

static void kesa_object_init(KesaObject *obj, gpointer) {
    g_assert(obj != NULL);
    // GObject starts the other fields zeroed. A radio_fd of -1 marks no descriptor, and the
    // strings start empty rather than null.
    obj->freq_step = 100;
    obj->radio_fd = -1;
    obj->state = g_strdup("initializing");
    obj->rds_ps = g_strdup("");
    obj->rds_text = g_strdup("");
}

GType kesa_object_get_type(void) {
    static gsize type_id = 0;
    // g_once_init_enter lets only one caller register the type, even across threads.
    if (g_once_init_enter(&type_id)) {
        GType type = g_type_register_static_simple(
            G_TYPE_OBJECT, g_intern_static_string("KesaObject"), sizeof(KesaObjectClass),
            reinterpret_cast<GClassInitFunc>(kesa_object_class_init), sizeof(KesaObject),
            reinterpret_cast<GInstanceInitFunc>(kesa_object_init), static_cast<GTypeFlags>(0));
        g_once_init_leave(&type_id, type);
    }
    return type_id;
}

void kesa_object_replace_string(gchar **field, const gchar *value) {
    g_free(*field);
    *field = g_strdup(value);
}

void kesa_object_set_state(KesaObject *obj, const gchar *state) {
    kesa_object_replace_string(&obj->state, state);
}

bool kesa_object_state_is(const KesaObject *obj, const gchar *state) {
    return obj->state != nullptr && std::strcmp(obj->state, state) == 0;
}

void kesa_object_remove_timer(guint *field) {
    if (*field != 0) {
        // Zeroing the field keeps a second call from removing a source id that GLib may have
        // reused.
        g_source_remove(*field);
        *field = 0;
    }
}
