#include "toasts.h"

#include <utility>

namespace kesapanel {

namespace {

AdwToast *new_toast(const std::string &text) {
    AdwToast *toast = adw_toast_new("");
    GtkWidget *label = gtk_label_new(text.c_str());
    gtk_widget_set_name(label, "toast-label");
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
    adw_toast_set_custom_title(toast, label);
    adw_toast_set_timeout(toast, 6);
    return toast;
}

} // namespace

#if ADW_CHECK_VERSION(1, 7, 0)

Messages::~Messages() = default;

void Messages::show(const std::string &text) {
    /* The overlay takes the toast's only reference. */
    adw_toast_overlay_add_toast(overlay_, new_toast(text));
}

void Messages::dismiss_all() {
    /* The build keeps to libadwaita 1.2's interface, which marks newer calls; this one is used
     * only where the library has it. */
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    adw_toast_overlay_dismiss_all(overlay_);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

#else

Messages::~Messages() {
    /* The overlay goes with the window: only the weak references go here. */
    for (const std::unique_ptr<AdwToast *> &toast : shown_) {
        if (*toast != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(*toast),
                                         reinterpret_cast<gpointer *>(toast.get()));
        }
    }
}

void Messages::show(const std::string &text) {
    auto toast = std::make_unique<AdwToast *>(new_toast(text));
    g_object_add_weak_pointer(G_OBJECT(*toast), reinterpret_cast<gpointer *>(toast.get()));
    std::erase_if(shown_, [](const std::unique_ptr<AdwToast *> &held) { return *held == nullptr; });
    AdwToast *shown = *toast;
    shown_.push_back(std::move(toast));
    /* The overlay takes the toast's only reference. */
    adw_toast_overlay_add_toast(overlay_, shown);
}

void Messages::dismiss_all() {
    for (const std::unique_ptr<AdwToast *> &toast : std::exchange(shown_, {})) {
        if (*toast != nullptr) {
            AdwToast *held = *toast;
            g_object_remove_weak_pointer(G_OBJECT(held), reinterpret_cast<gpointer *>(toast.get()));
            adw_toast_dismiss(held);
        }
    }
}

#endif

} // namespace kesapanel
