/* What the item does on the daemon's signals and on a tap: read and show the frequency and the
 * state, show error banners, open the control-panel applet. */
#include "item_private.h"
#include "item_texts.h"
#include "glib_owners.h"

#include <kesa_names.h>
#include <tarmen-banner.h>

#include <libintl.h>

using namespace kesa::statusmenu;
using kesa::ErrorOwner;
using kesa::ValueOwner;

namespace {

/* A blocking Get of one of the daemon's properties. */
bool read_property(DBusGProxy *properties_proxy, const char *name, ValueOwner &value) {
    GError *error = nullptr;
    if (dbus_g_proxy_call(properties_proxy, "Get", &error, G_TYPE_STRING, KESA_DEVICE_INTERFACE,
                          G_TYPE_STRING, name, G_TYPE_INVALID, G_TYPE_VALUE, value.get(),
                          G_TYPE_INVALID))
        return true;
    ErrorOwner discarded(error);
    g_printerr("%s: cannot read %s: %s\n", kTypeName, name,
               error != nullptr ? error->message : "no reason given");
    return false;
}

} // namespace

void kesa_status_menu_item_update(DBusGProxy *, KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    /* These reads are newer than those of a pending reread, whose answers must not follow. */
    kesa_status_menu_item_cancel_reread(item);

    ValueOwner frequency;
    if (!read_property(priv->properties_proxy, "frequency", frequency))
        return;
    if (!G_VALUE_HOLDS_UINT(frequency.get())) {
        g_printerr("%s: frequency is a %s, not an unsigned integer\n", kTypeName,
                   G_VALUE_TYPE_NAME(frequency.get()));
        return;
    }
    kesa_status_menu_item_show_frequency(item, g_value_get_uint(frequency.get()));
    frequency.release();

    ValueOwner state;
    if (!read_property(priv->properties_proxy, "state", state))
        return;
    kesa_status_menu_item_show_state(
        item, G_VALUE_HOLDS_STRING(state.get()) ? g_value_get_string(state.get()) : nullptr);
}

void kesa_status_menu_item_show_error(DBusGProxy *, const char *message_id,
                                      KesaStatusMenuItem *item) {
    tarmen_banner_show_information(GTK_WIDGET(item), nullptr, dgettext(kBannerDomain, message_id));
}

void kesa_status_menu_item_clicked(GtkButton *, KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    pelo_cp_plugin_execute(priv->context, kAppletFile, item, TRUE);
}
