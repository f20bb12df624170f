/* What the item shows: the value line of its button and its status-area icon. */
#include "item_private.h"
#include "item_texts.h"
#include "glib_owners.h"

#include <tarmen-button.h>

#include <libintl.h>

using namespace kesa::statusmenu;
using kesa::ObjectOwner;

namespace {

/* The value line for a frequency in kHz: the translated format filled with the MHz text. */
void format_frequency(guint kilohertz, char (&text)[kValueTextSize]) {
    char megahertz[kMegahertzTextSize];
    // Kilohertz become megahertz with one decimal, so 88100 kHz gives "88.1", well inside the 16
    // bytes.
    g_snprintf(megahertz, sizeof megahertz, kMegahertzFormat, kilohertz / 1000.0);
    // The format comes from the sound text domain at run time, and gettext hands back the
    // identifier itself when it finds no translation.
    const char *format = dgettext(kSoundDomain, kFrequencyFormatId);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Because text is a reference to an array, sizeof gives the full 128 bytes rather than a
    // pointer's size, and a longer line is cut short; the warning is silenced because the format
    // is not a literal.
    g_snprintf(text, sizeof text, format, megahertz);
#pragma GCC diagnostic pop
}

void show_status_area_icon(KesaStatusMenuItem *item) {
    ObjectOwner<GdkPixbuf> icon(gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), kIconName,
                                                         kStatusAreaIconSize, GtkIconLookupFlags(0),
                                                         nullptr));
    if (!icon)
        g_printerr("%s: icon %s not found: status-area icon removed\n", kTypeName, kIconName);
    // A missing icon is passed on as null, which clears whatever icon was shown before.
    tm_status_plugin_item_set_status_area_icon(TM_STATUS_MENU_ITEM(item), icon.get());
}

} // namespace

void kesa_status_menu_item_show_frequency(KesaStatusMenuItem *item, guint kilohertz) {
    char value_text[kValueTextSize];
    format_frequency(kilohertz, value_text);
    tarmen_button_set_value(TARMEN_BUTTON(kesa_status_menu_item_get_private(item)->button),
                            value_text);
}

void kesa_status_menu_item_show_state(KesaStatusMenuItem *item, const char *state) {
    // g_strcmp0 treats a null state as unequal, so an unreadable or non-string state shows off;
    // "enabled" leaves the value line on the frequency already shown.
    if (g_strcmp0(state, kEnabledState) == 0)
        show_status_area_icon(item);
    else
        kesa_status_menu_item_show_off(item);
}

void kesa_status_menu_item_show_off(KesaStatusMenuItem *item) {
    tarmen_button_set_value(TARMEN_BUTTON(kesa_status_menu_item_get_private(item)->button),
                            dgettext(kConnectivityDomain, kOffTextId));
    tm_status_plugin_item_set_status_area_icon(TM_STATUS_MENU_ITEM(item), nullptr);
}
