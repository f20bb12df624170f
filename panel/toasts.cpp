#include "toasts.h"

namespace kesapanel {

AdwToast *show_toast(AdwToastOverlay *overlay, const std::string &text) {
    AdwToast *toast = adw_toast_new("");
    GtkWidget *label = gtk_label_new(text.c_str());
    gtk_widget_set_name(label, "toast-label");
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
    adw_toast_set_custom_title(toast, label);
    adw_toast_set_timeout(toast, 6);
    /* The overlay takes the toast's only reference. */
    adw_toast_overlay_add_toast(overlay, toast);
    return toast;
}

} // namespace kesapanel
