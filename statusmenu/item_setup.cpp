/* Creation and release of the item: framework context, bus proxies, the button. */
#include "item_private.h"
#include "item_texts.h"
#include "glib_owners.h"

#include <kesa_names.h>
#include <tarmen-button.h>

#include <gconf/gconf-client.h>
#include <libintl.h>

using namespace kesa::statusmenu;
using kesa::ErrorOwner;
using kesa::ObjectOwner;

namespace {

void subscribe_to_daemon(KesaStatusMenuItem *item, DBusGProxy *device_proxy) {
    // dbus-glib needs each signal's argument types added before the signal is connected: "Changed"
    // carries none, and "Error" carries one string, which reaches show_error as message_id.
    dbus_g_proxy_add_signal(device_proxy, "Changed", G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(device_proxy, "Changed", G_CALLBACK(kesa_status_menu_item_update),
                                item, nullptr);
    dbus_g_proxy_add_signal(device_proxy, "Error", G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(device_proxy, "Error", G_CALLBACK(kesa_status_menu_item_show_error),
                                item, nullptr);
}

GtkWidget *new_button(KesaStatusMenuItem *item) {
    GtkWidget *widget = tarmen_button_new(TARMEN_SIZE_FINGER_HEIGHT | TARMEN_SIZE_AUTO_WIDTH,
                                          TARMEN_BUTTON_ARRANGEMENT_VERTICAL);
    // Connected with g_signal_connect_after, so the applet opens only after the handlers connected
    // normally and the button's own class handler have run.
    g_signal_connect_after(widget, "clicked", G_CALLBACK(kesa_status_menu_item_clicked), item);
    TarmenButton *button = TARMEN_BUTTON(widget);
    tarmen_button_set_style(button, TARMEN_BUTTON_STYLE_PICKER);
    tarmen_button_set_title(button, dgettext(kSoundDomain, kTitleId));
    // The off text stands until a read or "Changed" replaces it.
    tarmen_button_set_value(button, dgettext(kConnectivityDomain, kOffTextId));
    tarmen_button_set_image(button, gtk_image_new_from_icon_name(kIconName, GTK_ICON_SIZE_DIALOG));
    gtk_button_set_alignment(GTK_BUTTON(widget), 0.0, 0.0);
    return widget;
}

/* The user's on/off choice as the daemon stored it; an unreadable key reads as false. */
bool transmitter_left_on() {
    ObjectOwner<GConfClient> client(gconf_client_get_default());
    return gconf_client_get_bool(client.get(), kEnabledKey, nullptr) != FALSE;
}

DBusGProxy *new_daemon_proxy(DBusGConnection *connection, const char *interface) {
    DBusGProxy *proxy =
        dbus_g_proxy_new_for_name(connection, KESA_SERVICE_NAME, KESA_OBJECT_PATH, interface);
    if (proxy == nullptr)
        g_printerr("%s: no proxy for %s at %s\n", kTypeName, interface, KESA_SERVICE_NAME);
    return proxy;
}

} // namespace

void kesa_status_menu_item_init(KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    // Bound before any lookup in the sound domain: the button title here and every frequency
    // format later.
    bindtextdomain(kSoundDomain, kSoundDomainDir);
    // Set first, so that finalize releases it even when a later step returns early.
    priv->context = pelo_initialize(kApplicationName, kApplicationVersion, TRUE, nullptr);

    GError *error = nullptr;
    priv->connection = tm_status_plugin_item_get_dbus_g_connection(TM_STATUS_MENU_ITEM(item),
                                                                   DBUS_BUS_SYSTEM, &error);
    // On each early return below, the fields not yet set stay NULL: no button is added, and
    // finalize skips whatever is NULL.
    if (error != nullptr) {
        // Frees the error when the block ends, after its message has been printed.
        ErrorOwner released(error);
        g_printerr("%s: no system bus: %s\n", kTypeName, error->message);
        return;
    }
    priv->properties_proxy = new_daemon_proxy(priv->connection, KESA_PROPERTIES_INTERFACE);
    if (priv->properties_proxy == nullptr)
        return;
    priv->device_proxy = new_daemon_proxy(priv->connection, KESA_DEVICE_INTERFACE);
    if (priv->device_proxy == nullptr)
        return;
    // This runs only once both proxies exist: the subscriptions live on the device proxy, and the
    // reads go through the properties proxy.
    subscribe_to_daemon(item, priv->device_proxy);

    priv->button = new_button(item);
    gtk_container_add(GTK_CONTAINER(item), priv->button);
    /* With the button in place, which the watch changes. Without the watch the item still
     * follows "Changed"; it only misses a daemon that has ended. */
    kesa_status_menu_item_watch_owner(item);
    // Read before the item is shown; when the key is false or unreadable, nothing is read from the
    // daemon and the button keeps its off text.
    const bool left_on = transmitter_left_on();
    gtk_widget_show_all(GTK_WIDGET(item));
    // update ignores its proxy argument, so null is passed.
    if (left_on)
        kesa_status_menu_item_update(nullptr, item);
}

void kesa_status_menu_item_finalize(GObject *object) {
    auto *item = reinterpret_cast<KesaStatusMenuItem *>(object);
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    // The owner filter and the pending reread both carry the item as their data, so both are
    // dropped before the item's memory goes.
    kesa_status_menu_item_unwatch_owner(item);
    kesa_status_menu_item_cancel_reread(item);
    if (priv->device_proxy != nullptr) {
        // Disconnected before the unref, because the proxy lives on while other references to it
        // remain.
        dbus_g_proxy_disconnect_signal(priv->device_proxy, "Error",
                                       G_CALLBACK(kesa_status_menu_item_show_error), item);
        dbus_g_proxy_disconnect_signal(priv->device_proxy, "Changed",
                                       G_CALLBACK(kesa_status_menu_item_update), item);
        g_object_unref(priv->device_proxy);
    }
    if (priv->properties_proxy != nullptr)
        g_object_unref(priv->properties_proxy);
    if (priv->context != nullptr)
        pelo_deinitialize(priv->context);
    // The parent's finalize runs last, after every resource of the item has been released.
    kesa_status_menu_item_parent_class()->finalize(object);
}
