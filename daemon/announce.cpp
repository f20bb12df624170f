/*
 * Emits the object's changed and info signals, either at once or from idle callbacks that run once
 * each.
 */
#include "announce.h"

#include <cstring>

#include "glib_owners.h"

gboolean announce_changed(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->changed_signal_id, 0);
    return FALSE;
}

gboolean send_policy_info(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    // A NULL-terminated list holding only "kesa"; the owner frees it after the emission.
    kesa::StrvOwner components(g_new0(gchar *, 2));
    components.get()[0] = g_strdup("kesa");
    const char *value = kesa_object_state_is(obj, "enabled") ? "1" : "0";
    g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->info_signal_id, 0, "connected", value,
                  components.get());
    return FALSE;
}

void queue_changed(KesaObject *obj) {
    g_idle_add(announce_changed, obj);
}

// Idle sources of equal priority run in the order they were added, so changed comes before info.
void queue_announcement_pair(KesaObject *obj) {
    g_idle_add(announce_changed, obj);
    g_idle_add(send_policy_info, obj);
}

void on_name_owner_changed(DBusGProxy *, const char *name, const char *, const char *,
                           gpointer obj) {
    // Any owner change of the policy daemon's name resends the state, whether the daemon appeared
    // or left.
    if (name != nullptr && std::strcmp(name, kPolicyDaemonName) == 0) {
        send_policy_info(obj);
    }
}
