// Puts the tray item in front of the desktop's tray: owns the item's bus name
// "org.kde.StatusNotifierItem-PID-1" and registers it with org.kde.StatusNotifierWatcher
// whenever a watcher appears (at start, or when the desktop's tray starts or restarts later).
// Without a watcher it waits quietly.
#pragma once

#include <gio/gio.h>

#include <string>

#include "glib_owners.h"
#include "held_id.h"

namespace kesasession {

class TrayRegistration {
  public:
    explicit TrayRegistration(GDBusConnection *bus);
    // Gives the name back and cancels a registration in flight.
    ~TrayRegistration();
    TrayRegistration(const TrayRegistration &) = delete;
    TrayRegistration &operator=(const TrayRegistration &) = delete;

    const std::string &item_name() const { return item_name_; }

  private:
    void on_name_acquired();
    void on_watcher_appeared();
    void register_item();
    static void on_registered(GObject *source, GAsyncResult *result, gpointer unused);

    GDBusConnection *bus_;
    std::string item_name_;
    kesa::ObjectOwner<GCancellable> cancellable_;
    bool name_owned_ = false;
    bool watcher_present_ = false;
    HeldId name_ownership_;
    HeldId watcher_watch_;
};

} // namespace kesasession
