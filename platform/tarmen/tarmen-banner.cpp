/* Records information banners and hands them to the shell's presenter. */
#include "tarmen-banner.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One recorded banner. The widget pointer lives in its own heap cell, so its address stays the
// same when the vector moves Banners, and the weak pointer registered on that address stays valid.
struct Banner {
    std::string text;
    std::optional<std::string> icon_name;
    /* A weak pointer: GObject clears it when the widget is finalized. */
    std::unique_ptr<gpointer> widget;

    Banner(std::string shown_text, GtkWidget *for_widget)
        : text(std::move(shown_text)), widget(std::make_unique<gpointer>(for_widget)) {
        // A null widget is stored as a null cell and never registered.
        if (for_widget != nullptr)
            g_object_add_weak_pointer(G_OBJECT(for_widget), widget.get());
    }
    Banner(Banner &&) = default;
    Banner &operator=(Banner &&) = default;
    // A moved-from Banner has a null owner and skips this. A widget that is still alive loses its
    // weak pointer before the cell is freed, so GObject never writes into freed memory.
    ~Banner() {
        if (widget != nullptr && *widget != nullptr)
            g_object_remove_weak_pointer(G_OBJECT(*widget), widget.get());
    }
};

std::vector<Banner> &banners() {
    static std::vector<Banner> shown;
    return shown;
}

struct Presenter {
    TarmenBannerPresenter function = nullptr;
    gpointer data = nullptr;
};

// Set by tarmen_banner_set_presenter; a null function sends banners to standard output instead.
Presenter presenter;

const Banner *banner_at(guint index) {
    if (index >= banners().size()) {
        g_printerr("tarmen: no banner %u (%zu shown)\n", index, banners().size());
        return nullptr;
    }
    return &banners()[index];
}

} // namespace

void tarmen_banner_show_information(GtkWidget *widget, const gchar *icon_name, const gchar *text) {
    if (text == nullptr) {
        g_printerr("tarmen: information banner without a text\n");
        return;
    }
    Banner banner(text, widget);
    if (icon_name != nullptr)
        banner.icon_name = icon_name;
    // The banner is recorded before it is presented, whether or not a presenter is installed.
    banners().push_back(std::move(banner));
    if (presenter.function != nullptr) {
        // The presenter receives the caller's pointers, not the recorded copies.
        presenter.function(widget, icon_name, text, presenter.data);
        return;
    }
    std::printf("banner: %s\n", text);
    std::fflush(stdout);
}

void tarmen_banner_set_presenter(TarmenBannerPresenter function, gpointer data) {
    presenter = {function, data};
}

guint tarmen_banner_count(void) {
    return static_cast<guint>(banners().size());
}

const gchar *tarmen_banner_text(guint index) {
    const Banner *banner = banner_at(index);
    return banner != nullptr ? banner->text.c_str() : nullptr;
}

const gchar *tarmen_banner_icon_name(guint index) {
    const Banner *banner = banner_at(index);
    return banner != nullptr && banner->icon_name ? banner->icon_name->c_str() : nullptr;
}

GtkWidget *tarmen_banner_widget(guint index) {
    const Banner *banner = banner_at(index);
    // The cell reads null once GObject has finalized the widget.
    return banner != nullptr ? static_cast<GtkWidget *>(*banner->widget) : nullptr;
}
