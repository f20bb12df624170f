/* Change notices to clients ("changed") and to the policy daemon ("info"). */
#ifndef KESA_ANNOUNCE_H
#define KESA_ANNOUNCE_H

#include "kesa_object.h"

constexpr const char *kPolicyDaemonName = "org.freedesktop.ohm";

/* Idle callback: emits "changed" once. */
gboolean announce_changed(gpointer obj);

/* Emits "info" ("connected", "1" or "0", ["kesa"]); also usable as an idle callback. */
gboolean send_policy_info(gpointer obj);

/* Queues "changed" and then "info" to run after the current callback and its reply. */
void queue_announcement_pair(KesaObject *obj);

/* Queues "changed" alone. */
void queue_changed(KesaObject *obj);

/* The bus daemon's NameOwnerChanged: the policy daemon hears the state again. */
void on_name_owner_changed(DBusGProxy *proxy, const char *name, const char *old_owner,
                           const char *new_owner, gpointer obj);

#endif
