/*
 * Sets the toolkit up for photographed windows in two steps: environment variables that must be in
 * place before the toolkit starts, then settings and an icon path once it has.
 */
#include "picture_toolkit.h"

#include <gtk/gtk.h>

namespace panelview {

void set_picture_environment() {
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("ADW_DISABLE_PORTAL", "1", TRUE);
}

void apply_picture_settings() {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   KESA_PANEL_ICON_DIR);
}

} // namespace panelview
