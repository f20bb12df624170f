// The tray item's menu on the session bus: com.canonical.dbusmenu at /MenuBar. Hosts read the
// layout and the items' properties and send the user's clicks as events; each change of the
// items is announced with ItemsPropertiesUpdated and a new layout revision.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "held_id.h"
#include "menu_items.h"

namespace kesasession {

inline constexpr const char *kMenuPath = "/MenuBar";

class DbusMenu {
  public:
    struct Actions {
        // The user picked the item with this id.
        std::function<void(int id)> clicked;
        // The host is about to open the menu (AboutToShow of the menu itself).
        std::function<void()> opening;
    };

    // Exports the menu with `items` on `bus`. nullptr, told in one line, when the object
    // cannot be exported.
    static std::unique_ptr<DbusMenu> export_on(GDBusConnection *bus, std::vector<MenuItem> items,
                                               Actions actions);
    ~DbusMenu() = default;
    DbusMenu(const DbusMenu &) = delete;
    DbusMenu &operator=(const DbusMenu &) = delete;

    // Shows `items`; announces what changed.
    void show(std::vector<MenuItem> items);

    std::uint32_t revision() const { return revision_; }

    // Answers one method call of the interface; public for the C callback.
    void handle_call(const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation);
    GVariant *property(const gchar *name) const;

    // Made only by export_on().
    struct Private {};
    DbusMenu(Private, GDBusConnection *bus, std::vector<MenuItem> items, Actions actions)
        : bus_(bus), items_(std::move(items)), actions_(std::move(actions)) {}

  private:
    const MenuItem *find(int id) const;
    GVariant *layout(int id, int depth, GVariant *names) const;
    void get_layout(GVariant *parameters, GDBusMethodInvocation *invocation) const;
    void get_group_properties(GVariant *parameters, GDBusMethodInvocation *invocation) const;
    void get_property(GVariant *parameters, GDBusMethodInvocation *invocation) const;
    void event(GVariant *parameters, GDBusMethodInvocation *invocation);
    void event_group(GVariant *parameters, GDBusMethodInvocation *invocation);
    void about_to_show(GVariant *parameters, GDBusMethodInvocation *invocation);
    void about_to_show_group(GVariant *parameters, GDBusMethodInvocation *invocation);
    bool take_event(int id, const gchar *event_id);
    void emit(const char *signal, GVariant *parameters);

    GDBusConnection *bus_;
    std::vector<MenuItem> items_;
    Actions actions_;
    std::uint32_t revision_ = 1;
    HeldId registration_;
};

} // namespace kesasession
