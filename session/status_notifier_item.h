// The tray item on the session bus: org.kde.StatusNotifierItem at /StatusNotifierItem, with
// the icon, title and tooltip of a TrayLook, its menu at /MenuBar, and the user's activation.
// Each change of the look is announced with NewIcon, NewTitle and NewToolTip.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "held_id.h"
#include "tray_look.h"

namespace kesasession {

inline constexpr const char *kItemPath = "/StatusNotifierItem";

class StatusNotifierItem {
  public:
    struct Actions {
        std::function<void()> activate;           // a click: open the window
        std::function<void()> secondary_activate; // a middle click: switch on or off
    };

    // Exports the item showing `look`; nullptr, told in one line, when it cannot.
    static std::unique_ptr<StatusNotifierItem> export_on(GDBusConnection *bus, TrayLook look,
                                                         Actions actions);
    StatusNotifierItem(const StatusNotifierItem &) = delete;
    StatusNotifierItem &operator=(const StatusNotifierItem &) = delete;

    // Shows `look`; announces what changed.
    void show(TrayLook look);

    // Made only by export_on().
    struct Private {};
    StatusNotifierItem(Private, GDBusConnection *bus, TrayLook look, Actions actions)
        : bus_(bus), look_(std::move(look)), actions_(std::move(actions)) {}

    // Answer the interface's calls and property reads; public for the C callbacks.
    void handle_call(const gchar *method, GDBusMethodInvocation *invocation);
    GVariant *property(const gchar *name) const;

  private:
    void emit(const char *signal, GVariant *parameters);

    GDBusConnection *bus_;
    TrayLook look_;
    Actions actions_;
    HeldId registration_;
};

} // namespace kesasession
