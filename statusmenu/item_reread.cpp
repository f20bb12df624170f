/* The reread after a new owner of the daemon's name appeared: the frequency, then the state, as
 * "Changed" reads them, but without blocking. A new instance answers only once its start-up is
 * done, and the shell keeps running meanwhile. The calls do not start the daemon: should it be
 * gone again by the time they arrive, they fail instead of starting a new instance, which could
 * fail its start-up in turn and be started again by the next reread. */
#include "item_private.h"
#include "item_texts.h"
#include "libdbus_owners.h"

#include <kesa_names.h>

#include <dbus/dbus-glib-lowlevel.h>

using namespace kesa::statusmenu;

namespace {

/* Sends a Get of `property` whose answer goes to `on_reply`; the pending call, or null with the
 * reason printed. */
DBusPendingCall *send_get(KesaStatusMenuItem *item, const char *property,
                          DBusPendingCallNotifyFunction on_reply) {
    MessageOwner call(dbus_message_new_method_call(KESA_SERVICE_NAME, KESA_OBJECT_PATH,
                                                   KESA_PROPERTIES_INTERFACE, "Get"));
    const char *interface = KESA_DEVICE_INTERFACE;
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface,
                                           DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID)) {
        g_printerr("%s: cannot read %s again: out of memory\n", kTypeName, property);
        return nullptr;
    }
    dbus_message_set_auto_start(call.get(), FALSE);
    DBusConnection *connection =
        dbus_g_connection_get_connection(kesa_status_menu_item_get_private(item)->connection);
    DBusPendingCall *pending = nullptr;
    if (!dbus_connection_send_with_reply(connection, call.get(), &pending,
                                         DBUS_TIMEOUT_USE_DEFAULT) ||
        pending == nullptr) {
        g_printerr("%s: cannot read %s again: the bus connection is closed\n", kTypeName, property);
        return nullptr;
    }
    if (!dbus_pending_call_set_notify(pending, on_reply, item, nullptr)) {
        g_printerr("%s: cannot read %s again: out of memory\n", kTypeName, property);
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
        return nullptr;
    }
    return pending;
}

/* Takes the item's finished pending call and its reply. The reply is kept when it holds a value
 * of `type`, which is stored at `value` (a text stays the reply's); otherwise the reason is
 * printed and nothing is kept. */
MessageOwner take_reply(KesaStatusMenuItem *item, const char *property, int type, void *value) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    PendingCallOwner finished(priv->reread);
    priv->reread = nullptr;
    MessageOwner reply(dbus_pending_call_steal_reply(finished.get()));
    DBusErrorSlot error;
    if (!reply || dbus_set_error_from_message(error.get(), reply.get())) {
        g_printerr("%s: cannot read %s: %s\n", kTypeName, property,
                   error.is_set() ? error.message() : "no reply");
        return nullptr;
    }
    DBusMessageIter arguments;
    DBusMessageIter variant;
    if (!dbus_message_iter_init(reply.get(), &arguments) ||
        dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_VARIANT) {
        g_printerr("%s: the reply for %s holds no value\n", kTypeName, property);
        return nullptr;
    }
    dbus_message_iter_recurse(&arguments, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != type) {
        g_printerr("%s: %s has the type '%c', not '%c'\n", kTypeName, property,
                   dbus_message_iter_get_arg_type(&variant), type);
        return nullptr;
    }
    dbus_message_iter_get_basic(&variant, value);
    return reply;
}

/* The frequency and the state are shown together, as "Changed" shows them, so that the menu
 * never shows a frequency without the state that goes with it. A state that cannot be read
 * leaves the frequency shown and the status-area icon as it was. */
void on_state_read(DBusPendingCall *, void *data) {
    auto *item = static_cast<KesaStatusMenuItem *>(data);
    const char *state = nullptr;
    const MessageOwner reply = take_reply(item, "state", DBUS_TYPE_STRING, &state);
    kesa_status_menu_item_show_frequency(item,
                                         kesa_status_menu_item_get_private(item)->reread_kilohertz);
    if (reply)
        kesa_status_menu_item_show_state(item, state);
}

void on_frequency_read(DBusPendingCall *, void *data) {
    auto *item = static_cast<KesaStatusMenuItem *>(data);
    dbus_uint32_t kilohertz = 0;
    if (!take_reply(item, "frequency", DBUS_TYPE_UINT32, &kilohertz))
        return;
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    priv->reread_kilohertz = kilohertz;
    priv->reread = send_get(item, "state", on_state_read);
    if (priv->reread == nullptr)
        kesa_status_menu_item_show_frequency(item, kilohertz);
}

} // namespace

void kesa_status_menu_item_reread(KesaStatusMenuItem *item) {
    kesa_status_menu_item_cancel_reread(item);
    kesa_status_menu_item_get_private(item)->reread =
        send_get(item, "frequency", on_frequency_read);
}

void kesa_status_menu_item_cancel_reread(KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    if (priv->reread == nullptr)
        return;
    dbus_pending_call_cancel(priv->reread);
    dbus_pending_call_unref(priv->reread);
    priv->reread = nullptr;
}
