/* What the item does on the daemon's signals and on a tap: show the frequency and the
 * status-area icon, show error banners, open the control-panel applet. */
#include "item_private.h"
#include "item_texts.h"
#include "glib_owners.h"

#include <kesa_names.h>
#include <tarmen-banner.h>
#include <tarmen-button.h>

#include <libintl.h>

using namespace kesa::statusmenu;
using kesa::ErrorOwner;
using kesa::ObjectOwner;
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

/* The value line for a frequency in kHz: the translated format filled with the MHz text. */
void format_frequency(guint kilohertz, char (&text)[kValueTextSize]) {
    char megahertz[kMegahertzTextSize];
    g_snprintf(megahertz, sizeof megahertz, kMegahertzFormat, kilohertz / 1000.0);
    const char *format = dgettext(kSoundDomain, kFrequencyFormatId);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    g_snprintf(text, sizeof text, format, megahertz);
#pragma GCC diagnostic pop
}

void show_status_area_icon(KesaStatusMenuItem *item) {
    ObjectOwner<GdkPixbuf> icon(gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), kIconName,
                                                         kStatusAreaIconSize, GtkIconLookupFlags(0),
                                                         nullptr));
    if (!icon)
        g_printerr("%s: icon %s not found: status-area icon removed\n", kTypeName, kIconName);
    tm_status_plugin_item_set_status_area_icon(TM_STATUS_MENU_ITEM(item), icon.get());
}

} // namespace

void kesa_status_menu_item_update(DBusGProxy *, KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    TarmenButton *button = TARMEN_BUTTON(priv->button);

    ValueOwner frequency;
    if (!read_property(priv->properties_proxy, "frequency", frequency))
        return;
    if (!G_VALUE_HOLDS_UINT(frequency.get())) {
        g_printerr("%s: frequency is a %s, not an unsigned integer\n", kTypeName,
                   G_VALUE_TYPE_NAME(frequency.get()));
        return;
    }
    char value_text[kValueTextSize];
    format_frequency(g_value_get_uint(frequency.get()), value_text);
    frequency.release();
    tarmen_button_set_value(button, value_text);

    ValueOwner state;
    if (!read_property(priv->properties_proxy, "state", state))
        return;
    const bool enabled = G_VALUE_HOLDS_STRING(state.get()) &&
                         g_strcmp0(g_value_get_string(state.get()), kEnabledState) == 0;
    if (enabled) {
        show_status_area_icon(item);
        return;
    }
    tarmen_button_set_value(button, dgettext(kConnectivityDomain, kOffTextId));
    tm_status_plugin_item_set_status_area_icon(TM_STATUS_MENU_ITEM(item), nullptr);
}

void kesa_status_menu_item_show_error(DBusGProxy *, const char *message_id,
                                      KesaStatusMenuItem *item) {
    tarmen_banner_show_information(GTK_WIDGET(item), nullptr, dgettext(kBannerDomain, message_id));
}

void kesa_status_menu_item_clicked(GtkButton *, KesaStatusMenuItem *item) {
    KesaStatusMenuItemPrivate *priv = kesa_status_menu_item_get_private(item);
    pelo_cp_plugin_execute(priv->context, kAppletFile, item, TRUE);
}
