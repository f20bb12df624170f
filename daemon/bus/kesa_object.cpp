/*
 * Registers the KesaObject GObject type once and gives it three signals. The ids that registration
 * returns are kept in the class structure, and each emit helper fetches its own id from there.
 */
#include "bus/kesa_object.h"

static void kesa_object_class_init(KesaObjectClass *klass, gpointer) {
    g_assert(klass != NULL);
    GType type = G_TYPE_FROM_CLASS(klass);
    klass->changed_signal_id = g_signal_new("changed", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                            g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
    klass->error_signal_id =
        g_signal_new("error", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                     g_cclosure_marshal_VOID__STRING, G_TYPE_NONE, 1, G_TYPE_STRING);
    // With no marshaller given, GLib uses its generic one for this signal's two strings and string
    // array.
    klass->info_signal_id =
        g_signal_new("info", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 3,
                     G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRV);
}

static void kesa_object_init(KesaObject *obj, gpointer) {
    g_assert(obj != NULL);
    obj->calls = nullptr;
}

GType kesa_object_get_type(void) {
    static gsize type_id = 0;
    // g_once_init_enter lets only one thread register the type; the others wait, then read the id
    // it stored.
    if (g_once_init_enter(&type_id)) {
        GType type = g_type_register_static_simple(
            G_TYPE_OBJECT, g_intern_static_string("KesaObject"), sizeof(KesaObjectClass),
            reinterpret_cast<GClassInitFunc>(kesa_object_class_init), sizeof(KesaObject),
            reinterpret_cast<GInstanceInitFunc>(kesa_object_init), static_cast<GTypeFlags>(0));
        g_once_init_leave(&type_id, type);
    }
    return type_id;
}

void kesa_object_emit_changed(KesaObject *obj) {
    g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->changed_signal_id, 0);
}

void kesa_object_emit_error(KesaObject *obj, const char *error_id) {
    g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->error_signal_id, 0, error_id);
}

void kesa_object_emit_info(KesaObject *obj, const char *key, const char *value,
                           const char *const *components) {
    g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->info_signal_id, 0, key, value, components);
}
