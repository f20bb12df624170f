/* The item follows the owner of the daemon's name. When the daemon stops, crashes or ends itself
 * while idle, the name loses its owner: a stop has switched the transmitter off and every new
 * instance starts off, so the item shows off at once instead of a frequency nobody sends. When
 * a new owner appears, the item reads it again.
 *
 * The watch is a match on the bus daemon's NameOwnerChanged for this one name and a filter on the
 * shell's connection: it sends nothing to the daemon's name, so a menu that is merely shown
 * neither starts the daemon nor keeps it from ending itself. */
#include "item_private.h"
#include "item_texts.h"
#include "libdbus_owners.h"

#include <kesa_names.h>

#include <dbus/dbus-glib-lowlevel.h>

using namespace kesa::statusmenu;

namespace {

constexpr const char *kOwnerRule =
    "type='signal',sender='" DBUS_SERVICE_DBUS "',path='" DBUS_PATH_DBUS
    "',interface='" DBUS_INTERFACE_DBUS "',member='NameOwnerChanged',arg0='" KESA_SERVICE_NAME "'";

DBusConnection *connection_of(KesaStatusMenuItem *item) {
    return dbus_g_connection_get_connection(kesa_status_menu_item_get_private(item)->connection);
}

void follow_owner(KesaStatusMenuItem *item, const char *old_owner, const char *new_owner) {
    if (old_owner[0] != '\0') {
        kesa_status_menu_item_cancel_reread(item);
        kesa_status_menu_item_show_off(item);
    }
    if (new_owner[0] != '\0')
        kesa_status_menu_item_reread(item);
}

DBusHandlerResult on_bus_message(DBusConnection *, DBusMessage *message, void *item) {
    /* Only the bus daemon speaks for names; the same signal from anyone else is ignored. */
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
        !dbus_message_has_sender(message, DBUS_SERVICE_DBUS))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char *name = nullptr;
    const char *old_owner = nullptr;
    const char *new_owner = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                              &old_owner, DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
        g_strcmp0(name, KESA_SERVICE_NAME) == 0)
        follow_owner(static_cast<KesaStatusMenuItem *>(item), old_owner, new_owner);
    /* Other filters and the proxies of the connection see it too. */
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

} // namespace

bool kesa_status_menu_item_watch_owner(KesaStatusMenuItem *item) {
    DBusConnection *connection = connection_of(item);
    DBusErrorSlot error;
    dbus_bus_add_match(connection, kOwnerRule, error.get());
    if (error.is_set()) {
        g_printerr("%s: cannot follow the owner of %s: %s\n", kTypeName, KESA_SERVICE_NAME,
                   error.message());
        return false;
    }
    if (!dbus_connection_add_filter(connection, on_bus_message, item, nullptr)) {
        g_printerr("%s: cannot follow the owner of %s: out of memory\n", kTypeName,
                   KESA_SERVICE_NAME);
        dbus_bus_remove_match(connection, kOwnerRule, nullptr);
        return false;
    }
    kesa_status_menu_item_get_private(item)->watching_owner = TRUE;
    return true;
}

void kesa_status_menu_item_unwatch_owner(KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    if (!priv->watching_owner)
        return;
    DBusConnection *connection = connection_of(item);
    dbus_connection_remove_filter(connection, on_bus_message, item);
    /* Without waiting for the bus's answer: finalizing an item must not block the shell. */
    dbus_bus_remove_match(connection, kOwnerRule, nullptr);
    priv->watching_owner = FALSE;
}
