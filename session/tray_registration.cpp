/*
 * Gets the tray item registered with the tray's watcher. The constructor asks to own the item's
 * per-process bus name; on_name_acquired then starts watching the watcher's name, and each
 * appearance of the watcher sends RegisterStatusNotifierItem asynchronously. register_item goes
 * ahead only when name_owned_ and watcher_present_ are both set, and the name and watch callbacks
 * keep those flags current. The destructor cancels a call in flight, and the HeldId members then
 * give back the name and end the watch.
 */
#include "tray_registration.h"

#include <unistd.h>

#include "report.h"

namespace kesasession {

namespace {

constexpr const char *kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char *kWatcherPath = "/StatusNotifierWatcher";

} // namespace

TrayRegistration::TrayRegistration(GDBusConnection *bus)
    : bus_(bus), item_name_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1"),
      cancellable_(g_cancellable_new()) {
    // Both callbacks get this object as user data, which is one reason copying is deleted. Losing
    // the name only clears name_owned_, and the item is registered again only once the name comes
    // back.
    name_ownership_ = HeldId(g_bus_own_name_on_connection(
                                 bus_, item_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                 [](GDBusConnection *, const gchar *, gpointer self) {
                                     static_cast<TrayRegistration *>(self)->on_name_acquired();
                                 },
                                 [](GDBusConnection *, const gchar *name, gpointer self) {
                                     auto *registration = static_cast<TrayRegistration *>(self);
                                     registration->name_owned_ = false;
                                     report(std::string("lost the tray item's bus name ") + name);
                                 },
                                 this, nullptr),
                             [](guint id) { g_bus_unown_name(id); });
}

TrayRegistration::~TrayRegistration() {
    // Cancelling makes a pending on_registered see G_IO_ERROR_CANCELLED, which it passes over
    // silently.
    g_cancellable_cancel(cancellable_.get());
}

// The watcher is followed once the item's name is ours, so that the watcher finds the name
// owned when it is told of it.
void TrayRegistration::on_name_acquired() {
    name_owned_ = true;
    // When the name is won again after a loss, the watch already exists, so the item is registered
    // directly.
    if (watcher_watch_) {
        register_item();
        return;
    }
    watcher_watch_ = HeldId(g_bus_watch_name_on_connection(
                                bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                [](GDBusConnection *, const gchar *, const gchar *, gpointer self) {
                                    static_cast<TrayRegistration *>(self)->on_watcher_appeared();
                                },
                                [](GDBusConnection *, const gchar *, gpointer self) {
                                    // A vanished watcher only clears the flag; its next appearance
                                    // registers the item anew.
                                    static_cast<TrayRegistration *>(self)->watcher_present_ = false;
                                },
                                this, nullptr),
                            [](guint id) { g_bus_unwatch_name(id); });
}

void TrayRegistration::on_watcher_appeared() {
    watcher_present_ = true;
    register_item();
}

void TrayRegistration::register_item() {
    if (!name_owned_ || !watcher_present_) {
        return;
    }
    // NO_AUTO_START keeps the call from starting a watcher. on_registered ignores its user data,
    // so a reply that arrives after this object is gone touches nothing of it.
    g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", item_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(),
                           on_registered, this);
}

void TrayRegistration::on_registered(GObject *source, GAsyncResult *result, gpointer) {
    kesa::ErrorSlot error;
    const kesa::VariantOwner reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    // A call cancelled by the destructor is not a failure and stays silent.
    if (reply || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return;
    }
    report("the tray did not take the item: " + kesa::error_text(error.get()));
}

} // namespace kesasession
