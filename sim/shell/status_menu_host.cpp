/*
 * Builds the simulator's status-menu window and fills it with items made from plug-in types.
 * load_plugin gets a type module from a process-wide cache and creates one instance of each
 * announced status-menu item type; add_item then packs that instance into the menu and gives it an
 * image slot in the status area. Item signals, signals from each item's child widgets, banner
 * presentation and banner timeouts all end in notify_change, which merges them into one idle call
 * of the change listener. settle runs the main loop until the menu background's expose handler
 * sets drawn_, and after that save_screenshot can read the window back into a PNG.
 */
#include "status_menu_host.h"

#include "shell_icons.h"
#include "shell_plugin_module.h"

#include "glib_owners.h"

#include <tarmen-banner.h>
#include <tm-plugin-module.h>
#include <tm-status-menu-item.h>

#include <map>

namespace shell {

namespace {

// Sizes are in pixels. kSpacing is halved for the status area's border and for the spacing between
// banners.
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 360;
constexpr int kStatusAreaHeight = 36;
constexpr int kSpacing = 8;
// Background colours for the three strips, given as GdkColor with pixel 0 followed by 16-bit red,
// green and blue channels.
constexpr GdkColor kStatusAreaColour = {0, 0x2000, 0x2000, 0x2400};
constexpr GdkColor kBannerColour = {0, 0xfe00, 0xf100, 0xb800};
constexpr GdkColor kMenuColour = {0, 0xf400, 0xf400, 0xf600};

/* Plug-in modules by path. GObject never releases a type module that registered types, so
 * modules stay loaded for the whole process and a second host reuses them. */
std::map<std::string, GTypeModule *> &loaded_modules() {
    // A function-local static, so the map is built on first use. No entry is ever erased, which
    // matches the rule that type modules stay alive for the process.
    static std::map<std::string, GTypeModule *> modules;
    return modules;
}

// Returns the cached module for `path`, or creates and uses a new one. If g_type_module_use fails,
// the new module is unreffed and nothing is cached, so a later call with the same path tries
// loading again. On success the use count is kept and never dropped.
GTypeModule *plugin_module(const std::string &path) {
    auto found = loaded_modules().find(path);
    if (found != loaded_modules().end())
        return found->second;
    GTypeModule *module = new_plugin_module(path);
    if (!g_type_module_use(module)) {
        g_object_unref(module);
        return nullptr;
    }
    loaded_modules().emplace(path, module);
    return module;
}

// A plain box has no window of its own to paint, so the child is wrapped in an event box, which
// carries the background colour.
GtkWidget *coloured_box(GtkWidget *child, const GdkColor &colour) {
    GtkWidget *box = gtk_event_box_new();
    gtk_widget_modify_bg(box, GTK_STATE_NORMAL, &colour);
    gtk_container_add(GTK_CONTAINER(box), child);
    return box;
}

} // namespace

// One menu entry: the plug-in's widget and the status-area image that mirrors its icon. forget
// destroys the image; the widget lives in the menu box.
struct StatusMenuHost::Item {
    GtkWidget *widget;
    GtkWidget *status_image;
};

// A banner on screen. It holds its host so the static timeout callback can reach it, and it holds
// the timeout source id.
struct StatusMenuHost::Banner {
    StatusMenuHost *host;
    GtkWidget *widget;
    guint timeout;
};

// The banner presenter is registered last, so a banner can only arrive once banner_area_ exists.
StatusMenuHost::StatusMenuHost() {
    add_simulator_icons();
    build_window();
    tarmen_banner_set_presenter(on_banner, this);
}

// The presenter is unregistered first so no new banner arrives. The pending idle and each banner
// timeout are removed so no callback runs on a freed host. Handlers whose data is this host are
// disconnected from each item widget before the window is destroyed, so that destruction does not
// call forget while items_ is being cleared.
StatusMenuHost::~StatusMenuHost() {
    tarmen_banner_set_presenter(nullptr, nullptr);
    if (change_idle_ != 0)
        g_source_remove(change_idle_);
    for (const auto &banner : banners_)
        g_source_remove(banner->timeout);
    banners_.clear();
    for (const auto &item : items_)
        g_signal_handlers_disconnect_matched(item->widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                             nullptr, this);
    items_.clear();
    gtk_widget_destroy(window_);
}

// From the top, the layout is the status area (fixed height), the banner strip, and the menu,
// which alone expands to fill the window. Nothing is shown here; show() does that.
void StatusMenuHost::build_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Status menu");
    gtk_window_set_default_size(GTK_WINDOW(window_), kWindowWidth, kWindowHeight);

    status_area_ = gtk_hbox_new(FALSE, kSpacing);
    gtk_container_set_border_width(GTK_CONTAINER(status_area_), kSpacing / 2);
    gtk_widget_set_size_request(status_area_, -1, kStatusAreaHeight);
    banner_area_ = gtk_vbox_new(FALSE, kSpacing / 2);
    gtk_container_set_border_width(GTK_CONTAINER(banner_area_), kSpacing);
    menu_ = gtk_vbox_new(FALSE, kSpacing);
    gtk_container_set_border_width(GTK_CONTAINER(menu_), kSpacing);

    GtkWidget *layout = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(layout), coloured_box(status_area_, kStatusAreaColour), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(layout), coloured_box(banner_area_, kBannerColour), FALSE, FALSE, 0);
    GtkWidget *menu_box = coloured_box(menu_, kMenuColour);
    /* The menu's background is the largest window of the layout: once it has been exposed, the
     * window is on screen. */
    g_signal_connect(menu_box, "expose-event", G_CALLBACK(on_expose), this);
    gtk_box_pack_start(GTK_BOX(layout), menu_box, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), layout);
}

// Each announced type that derives from TM_TYPE_STATUS_MENU_ITEM yields one new instance; other
// types are reported and skipped. The result is true if at least one item was added, so a plug-in
// that announces one item type and one other type still succeeds, and a count of zero fails.
bool StatusMenuHost::load_plugin(const std::string &path) {
    GTypeModule *module = plugin_module(path);
    if (module == nullptr)
        return false;
    guint count = 0;
    const GType *types = tm_plugin_module_get_types(module, &count);
    bool added = false;
    for (guint i = 0; i < count; ++i) {
        if (!g_type_is_a(types[i], TM_TYPE_STATUS_MENU_ITEM)) {
            g_printerr("shell: %s: type %s is not a status-menu item\n", path.c_str(),
                       g_type_name(types[i]));
            continue;
        }
        add_item(GTK_WIDGET(g_object_new(types[i], nullptr)));
        added = true;
    }
    if (!added)
        g_printerr("shell: plug-in %s announced no status-menu item type\n", path.c_str());
    return added;
}

// The status image is packed from the end, so each later item's icon sits left of the earlier
// ones. The Item record is pushed before sync_status_icon because that method looks the item up in
// items_ and ignores untracked widgets.
void StatusMenuHost::add_item(GtkWidget *item) {
    GtkWidget *status_image = gtk_image_new();
    gtk_box_pack_end(GTK_BOX(status_area_), status_image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(menu_), item, FALSE, FALSE, 0);
    items_.push_back(std::make_unique<Item>(Item{item, status_image}));
    g_signal_connect(item, "status-area-icon-changed", G_CALLBACK(on_status_icon_changed), this);
    g_signal_connect(item, "destroy", G_CALLBACK(on_item_destroyed), this);
    watch_for_changes(item);
    sync_status_icon(item);
    notify_change();
}

// Connects recursively to `widget` and to every descendant that exists now. Labels report text
// changes, and every widget reports show and hide. Children added later are not connected.
void StatusMenuHost::watch_for_changes(GtkWidget *widget) {
    if (GTK_IS_LABEL(widget))
        g_signal_connect(widget, "notify::label", G_CALLBACK(on_label_changed), this);
    g_signal_connect(widget, "show", G_CALLBACK(on_visibility_changed), this);
    g_signal_connect(widget, "hide", G_CALLBACK(on_visibility_changed), this);
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *child = children; child != nullptr; child = child->next)
        watch_for_changes(GTK_WIDGET(child->data));
    g_list_free(children);
}

// A linear search by widget pointer. Returns null when the widget is not a tracked item.
StatusMenuHost::Item *StatusMenuHost::find(GtkWidget *item) const {
    for (const auto &entry : items_) {
        if (entry->widget == item)
            return entry.get();
    }
    return nullptr;
}

std::vector<GtkWidget *> StatusMenuHost::items() const {
    std::vector<GtkWidget *> widgets;
    for (const auto &entry : items_)
        widgets.push_back(entry->widget);
    return widgets;
}

GtkWidget *StatusMenuHost::status_icon_of(GtkWidget *item) const {
    Item *entry = find(item);
    return entry != nullptr ? entry->status_image : nullptr;
}

// Copies the item's current icon into its image and hides the image when the pixbuf is null.
void StatusMenuHost::sync_status_icon(GtkWidget *item) {
    Item *entry = find(item);
    if (entry == nullptr)
        return;
    GdkPixbuf *icon = tm_status_plugin_item_get_status_area_icon(TM_STATUS_MENU_ITEM(item));
    gtk_image_set_from_pixbuf(GTK_IMAGE(entry->status_image), icon);
    gtk_widget_set_visible(entry->status_image, icon != nullptr);
    notify_change();
}

// Runs from the item's destroy signal. It destroys the matching status image, erases the record,
// and returns at once because the iterator is invalid after the erase. A widget that is not in
// items_ is ignored.
void StatusMenuHost::forget(GtkWidget *item) {
    for (auto entry = items_.begin(); entry != items_.end(); ++entry) {
        if ((*entry)->widget != item)
            continue;
        gtk_widget_destroy((*entry)->status_image);
        items_.erase(entry);
        notify_change();
        return;
    }
}

// Reads each label in list order. present_banner appends, so the oldest banner comes first.
std::vector<std::string> StatusMenuHost::visible_banners() const {
    std::vector<std::string> texts;
    for (const auto &banner : banners_)
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(banner->widget)));
    return texts;
}

// Adds a wrapping, left-aligned label and shows the strip's coloured parent, which stays hidden
// while there are no banners. The timeout gets a raw Banner pointer, which stays valid because
// banners_ owns the record until remove_banner erases it.
void StatusMenuHost::present_banner(const char *text) {
    GtkWidget *label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_box_pack_start(GTK_BOX(banner_area_), label, FALSE, FALSE, 0);
    gtk_widget_show(label);
    gtk_widget_show(gtk_widget_get_parent(banner_area_));
    auto banner = std::make_unique<Banner>(Banner{this, label, 0});
    // With kBannerDuration at 4000 ms, on_banner_timeout removes this label about four seconds
    // later.
    banner->timeout = g_timeout_add(kBannerDuration.count(), on_banner_timeout, banner.get());
    banners_.push_back(std::move(banner));
    notify_change();
}

// Destroys the label and erases the record, which frees `banner`, so it must not be used
// afterwards. The strip is hidden once the last banner is gone.
void StatusMenuHost::remove_banner(Banner *banner) {
    gtk_widget_destroy(banner->widget);
    banners_.remove_if([banner](const auto &entry) { return entry.get() == banner; });
    if (banners_.empty())
        gtk_widget_hide(gtk_widget_get_parent(banner_area_));
    notify_change();
}

// Shows the layout, each area and each area's event-box parent one by one rather than recursively,
// so plug-in items keep their own visibility. The banner strip is hidden again when there are no
// banners.
void StatusMenuHost::show() {
    GtkWidget *layout = gtk_bin_get_child(GTK_BIN(window_));
    gtk_widget_show(layout);
    for (GtkWidget *area : {status_area_, banner_area_, menu_}) {
        gtk_widget_show(area);
        gtk_widget_show(gtk_widget_get_parent(area));
    }
    if (banners_.empty())
        gtk_widget_hide(gtk_widget_get_parent(banner_area_));
    gtk_widget_show(window_);
}

// The deadline becomes an absolute monotonic time in microseconds; for example, 500 ms becomes now
// plus 500000. Each round handles pending events without blocking, forces redraws, flushes to the
// X server, and succeeds once drawn_ is set and nothing is pending.
bool StatusMenuHost::settle(std::chrono::milliseconds deadline) {
    const gint64 end = g_get_monotonic_time() + deadline.count() * 1000;
    for (;;) {
        while (g_main_context_pending(nullptr) && g_get_monotonic_time() < end)
            g_main_context_iteration(nullptr, FALSE);
        gdk_window_process_all_updates();
        gdk_flush();
        if (drawn_ && !g_main_context_pending(nullptr))
            return true;
        if (g_get_monotonic_time() >= end) {
            g_printerr("shell: the window was not drawn within %lld ms\n",
                       static_cast<long long>(deadline.count()));
            return false;
        }
        /* Wait for the X server's events, waking up now and then to check the deadline. */
        guint wakeup = g_timeout_add(
            20, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
        // Blocks until some source is ready, at the latest when the 20 ms wakeup fires.
        g_main_context_iteration(nullptr, TRUE);
        // If something else woke the loop first, the wakeup timeout is still pending, so it is
        // destroyed to keep timeouts from piling up over the rounds.
        if (GSource *source = g_main_context_find_source_by_id(nullptr, wakeup))
            g_source_destroy(source);
    }
}

// Needs a realized, mapped window. Pending updates are processed and flushed first so the
// read-back matches what was last drawn; then the whole window, at its current size, is copied
// into a pixbuf.
bool StatusMenuHost::save_screenshot(const std::string &file) const {
    GdkWindow *window = gtk_widget_get_window(window_);
    if (window == nullptr || !gtk_widget_get_mapped(window_)) {
        g_printerr("shell: no screenshot %s: the window is not on screen\n", file.c_str());
        return false;
    }
    gdk_window_process_all_updates();
    gdk_flush();
    gint width = 0;
    gint height = 0;
    gdk_drawable_get_size(window, &width, &height);
    kesa::ObjectOwner<GdkPixbuf> picture(
        gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height));
    if (!picture) {
        g_printerr("shell: no screenshot %s: the window could not be read\n", file.c_str());
        return false;
    }
    GError *error = nullptr;
    if (!gdk_pixbuf_save(picture.get(), file.c_str(), "png", &error, nullptr)) {
        // Takes ownership of the GError so it is freed on return; error->message is read while the
        // owner still holds it.
        kesa::ErrorOwner owned(error);
        g_printerr("shell: cannot save screenshot %s: %s\n", file.c_str(), error->message);
        return false;
    }
    return true;
}

void StatusMenuHost::set_change_listener(std::function<void()> listener) {
    change_listener_ = std::move(listener);
}

// While an idle is queued, further changes queue nothing, so a burst of signals gives one listener
// call. With no listener set, nothing is queued.
void StatusMenuHost::notify_change() {
    if (change_listener_ && change_idle_ == 0)
        change_idle_ = g_idle_add(on_change_idle, this);
}

// change_idle_ is cleared before the listener runs, so a change made inside the listener queues a
// new idle instead of being dropped.
gboolean StatusMenuHost::on_change_idle(gpointer data) {
    auto *host = static_cast<StatusMenuHost *>(data);
    host->change_idle_ = 0;
    if (host->change_listener_)
        host->change_listener_();
    return G_SOURCE_REMOVE;
}

void StatusMenuHost::on_status_icon_changed(GtkWidget *item, StatusMenuHost *host) {
    host->sync_status_icon(item);
}

void StatusMenuHost::on_item_destroyed(GtkWidget *item, StatusMenuHost *host) {
    host->forget(item);
}

void StatusMenuHost::on_label_changed(GObject *, GParamSpec *, StatusMenuHost *host) {
    host->notify_change();
}

void StatusMenuHost::on_visibility_changed(GtkWidget *, StatusMenuHost *host) {
    host->notify_change();
}

// Returns FALSE so the event box still paints its background.
gboolean StatusMenuHost::on_expose(GtkWidget *, GdkEventExpose *, StatusMenuHost *host) {
    host->drawn_ = true;
    return FALSE;
}

// The toolkit's presenter callback. The icon name is ignored; only the text is shown.
void StatusMenuHost::on_banner(GtkWidget *, const char *, const char *text, gpointer host) {
    static_cast<StatusMenuHost *>(host)->present_banner(text);
}

// The id is cleared and remove_banner frees the record. Returning G_SOURCE_REMOVE ends the source.
gboolean StatusMenuHost::on_banner_timeout(gpointer data) {
    auto *banner = static_cast<Banner *>(data);
    banner->timeout = 0;
    banner->host->remove_banner(banner);
    return G_SOURCE_REMOVE;
}

} // namespace shell
