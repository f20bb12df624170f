// A desktop shell for status-menu plug-ins on a development machine: one window laid out like
// the handset's status menu, with the status area (one icon slot per item) at the top, a strip
// for information banners below it and the items of the loaded plug-ins underneath.
//
// Tests use it in-process (after gtk_init) to look at the widget tree; the kesa-shell-host
// program wraps it for people and scripts. One host at a time: it presents the toolkit's
// banners while it exists.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace shell {

class StatusMenuHost {
  public:
    // How long a banner stays on screen.
    static constexpr std::chrono::milliseconds kBannerDuration{4000};

    // Builds the window (not yet shown) and adds the simulator's icons to the icon theme.
    StatusMenuHost();
    // Destroys the window with its items; plug-in modules stay loaded for the process.
    ~StatusMenuHost();
    StatusMenuHost(const StatusMenuHost &) = delete;
    StatusMenuHost &operator=(const StatusMenuHost &) = delete;

    // Loads the plug-in at `path` (once per process) and adds one item of every type it
    // announces. False, with the reason printed, when it cannot be loaded or announces no item
    // type.
    bool load_plugin(const std::string &path);

    // The items in menu order; an item leaves the list when it is destroyed.
    std::vector<GtkWidget *> items() const;
    // The image showing an item's status-area icon (hidden while the item has none).
    GtkWidget *status_icon_of(GtkWidget *item) const;
    // The banner texts on screen now, oldest first.
    std::vector<std::string> visible_banners() const;

    GtkWidget *window() const { return window_; }
    GtkWidget *status_area() const { return status_area_; }

    // Shows the window and the host's own parts; each item decides its own visibility.
    void show();
    // Runs the main loop until the window is mapped and drawn and no event is pending; false
    // when `deadline` passed first.
    bool settle(std::chrono::milliseconds deadline);
    // Saves what the window shows as a PNG file; false, with the reason printed, on failure.
    bool save_screenshot(const std::string &file) const;

    // Called, once per main-loop round, after anything the window shows has changed: an item's
    // texts, visibility or status-area icon, or the banners.
    void set_change_listener(std::function<void()> listener);

  private:
    struct Item;
    struct Banner;

    void build_window();
    void add_item(GtkWidget *item);
    Item *find(GtkWidget *item) const;
    void forget(GtkWidget *item);
    void sync_status_icon(GtkWidget *item);
    void present_banner(const char *text);
    void remove_banner(Banner *banner);
    void watch_for_changes(GtkWidget *widget);
    void notify_change();

    static void on_status_icon_changed(GtkWidget *item, StatusMenuHost *host);
    static void on_item_destroyed(GtkWidget *item, StatusMenuHost *host);
    static void on_label_changed(GObject *label, GParamSpec *property, StatusMenuHost *host);
    static void on_visibility_changed(GtkWidget *widget, StatusMenuHost *host);
    static gboolean on_expose(GtkWidget *widget, GdkEventExpose *event, StatusMenuHost *host);
    static void on_banner(GtkWidget *widget, const char *icon_name, const char *text,
                          gpointer host);
    static gboolean on_banner_timeout(gpointer banner);
    static gboolean on_change_idle(gpointer host);

    GtkWidget *window_ = nullptr;
    GtkWidget *status_area_ = nullptr;
    GtkWidget *banner_area_ = nullptr;
    GtkWidget *menu_ = nullptr;
    bool drawn_ = false;
    std::vector<std::unique_ptr<Item>> items_;
    std::list<std::unique_ptr<Banner>> banners_;
    std::function<void()> change_listener_;
    guint change_idle_ = 0;
};

} // namespace shell
