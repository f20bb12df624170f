/*
 * Serves the tray menu over GDBus as the dbusmenu interface, answering every call from the item
 * list it holds. export_on registers the object with the introspection XML and a vtable whose
 * callbacks forward to handle_call and property, and keeps the registration in a HeldId that
 * unregisters it when the menu is destroyed. Readers go through find and item_properties, which
 * trims each item's properties to the names a host asked for; show replaces the list, raises
 * revision_ and announces what changed. Event, EventGroup and AboutToShow reply before calling
 * into Actions, while AboutToShowGroup calls opening before its reply.
 */
#include "dbus_menu.h"

#include <set>

#include "glib_owners.h"
#include "report.h"

namespace kesasession {

namespace {

// Interface name used when emitting signals; it matches the name in kIntrospection.
constexpr const char *kInterface = "com.canonical.dbusmenu";

// Parsed in export_on; its single interface is the one registered, and each of its methods and
// properties has a branch in handle_call or property.
constexpr const char *kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// The names a caller asked for; empty: all of them.
std::set<std::string> wanted_names(GVariant *names) {
    // Duplicate names collapse; the &s strings point into names and are copied into the set.
    std::set<std::string> wanted;
    if (names == nullptr) {
        return wanted;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const gchar *name = nullptr;
    while (g_variant_iter_next(&iter, "&s", &name)) {
        wanted.insert(name);
    }
    return wanted;
}

void add_property(GVariantBuilder &builder, const std::set<std::string> &wanted, const char *name,
                  GVariant *value) {
    // A skipped value is still floating, so it is sunk and released here; otherwise the builder
    // consumes it.
    if (!wanted.empty() && wanted.count(name) == 0) {
        g_variant_unref(g_variant_ref_sink(value));
        return;
    }
    g_variant_builder_add(&builder, "{sv}", name, value);
}

// The item's properties as the menu interface names them (a{sv}).
GVariant *item_properties(const MenuItem &item, const std::set<std::string> &wanted) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    // A separator carries type instead of label; enabled and visible are always present, and check
    // items add toggle-type and toggle-state 1 or 0. Example: a checked check item with no filter
    // gives label, enabled, visible, toggle-type and toggle-state 1.
    if (item.separator) {
        add_property(builder, wanted, "type", g_variant_new_string("separator"));
    } else {
        add_property(builder, wanted, "label", g_variant_new_string(item.label.c_str()));
    }
    add_property(builder, wanted, "enabled", g_variant_new_boolean(item.enabled));
    add_property(builder, wanted, "visible", g_variant_new_boolean(item.visible));
    if (item.checkmark) {
        add_property(builder, wanted, "toggle-type", g_variant_new_string("checkmark"));
        add_property(builder, wanted, "toggle-state", g_variant_new_int32(item.checked ? 1 : 0));
    }
    return g_variant_builder_end(&builder);
}

// The properties of `now` that differ from `before` (a{sv}).
GVariant *changed_properties(const MenuItem &before, const MenuItem &now) {
    // Both sides are built unfiltered so every property is compared.
    const kesa::VariantOwner old_values = kesa::adopt_variant(item_properties(before, {}));
    GVariant *new_values = item_properties(now, {});
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    GVariantIter iter;
    g_variant_iter_init(&iter, new_values);
    const gchar *name = nullptr;
    GVariant *value = nullptr;
    // The {&sv} format hands out a new reference to each value, taken by owned; the lookup also
    // returns a new reference or null.
    while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
        const kesa::VariantOwner owned(value);
        const kesa::VariantOwner old(g_variant_lookup_value(old_values.get(), name, nullptr));
        // A name missing before or with a different value is kept: checking an unchecked item
        // yields only toggle-state 1. Names present only in before are not listed.
        if (!old || !g_variant_equal(old.get(), value)) {
            g_variant_builder_add(&builder, "{sv}", name, value);
        }
    }
    // The builder's result is floating; sinking and unreffing frees it.
    g_variant_unref(g_variant_ref_sink(new_values));
    return g_variant_builder_end(&builder);
}

// Answers InvalidArgs for an id that find does not know.
void return_no_item(GDBusMethodInvocation *invocation, int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No menu item with id %d", id);
}

// Method calls and property reads go to the DbusMenu passed as user data; there is no setter, as
// every property is read-only.
const GDBusInterfaceVTable kVtable = {
    [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *method,
       GVariant *parameters, GDBusMethodInvocation *invocation, gpointer self) {
        static_cast<DbusMenu *>(self)->handle_call(method, parameters, invocation);
    },
    [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *name, GError **,
       gpointer self) -> GVariant * { return static_cast<DbusMenu *>(self)->property(name); },
    nullptr,
    {}};

} // namespace

std::unique_ptr<DbusMenu> DbusMenu::export_on(GDBusConnection *bus, std::vector<MenuItem> items,
                                              Actions actions) {
    // The menu is made before registering because its address is the user data the vtable
    // callbacks receive.
    auto menu = std::make_unique<DbusMenu>(Private{}, bus, std::move(items), std::move(actions));
    kesa::ErrorSlot error;
    const kesa::NodeInfoOwner node(g_dbus_node_info_new_for_xml(kIntrospection, error.out()));
    if (!node) {
        report("cannot describe the tray menu: " + kesa::error_text(error.get()));
        return nullptr;
    }
    const guint id = g_dbus_connection_register_object(bus, kMenuPath, node->interfaces[0],
                                                       &kVtable, menu.get(), nullptr, error.out());
    // Both failure paths report one line and return nullptr; the unique_ptr then frees the menu,
    // whose registration_ is still empty.
    if (id == 0) {
        report("cannot put the tray menu on the session bus: " + kesa::error_text(error.get()));
        return nullptr;
    }
    // registration_ is declared last, so it is destroyed first and the object is unregistered
    // before the other members go.
    menu->registration_ =
        HeldId(id, [bus](guint held) { g_dbus_connection_unregister_object(bus, held); });
    return menu;
}

void DbusMenu::show(std::vector<MenuItem> items) {
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    bool changed = false;
    // Compares position by position over the shorter of the two lists; an unchanged list returns
    // without a signal or a new revision.
    for (std::size_t i = 0; i < items.size() && i < items_.size(); ++i) {
        if (items[i] == items_[i]) {
            continue;
        }
        changed = true;
        // Each changed item sends only the properties that differ, under its id.
        g_variant_builder_add(&updated, "(i@a{sv})", items[i].id,
                              changed_properties(items_[i], items[i]));
    }
    if (!changed) {
        g_variant_builder_clear(&updated);
        return;
    }
    // The whole new list is kept, including items beyond the compared range.
    items_ = std::move(items);
    ++revision_;
    // Removed properties are always sent as an empty array.
    emit("ItemsPropertiesUpdated",
         g_variant_new("(a(ia{sv})@a(ias))", &updated,
                       g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)));
    // Parent 0 tells hosts the whole menu moved to the new revision: the first change turns
    // revision 1 into 2.
    emit("LayoutUpdated", g_variant_new("(ui)", revision_, 0));
}

void DbusMenu::emit(const char *signal, GVariant *parameters) {
    kesa::ErrorSlot error;
    // A null destination broadcasts the signal; a failure is only reported, and show carries on.
    if (!g_dbus_connection_emit_signal(bus_, nullptr, kMenuPath, kInterface, signal, parameters,
                                       error.out())) {
        report(std::string("cannot announce the tray menu's ") + signal + ": " +
               kesa::error_text(error.get()));
    }
}

// Linear search; the pointer points into items_ and is valid only until show replaces the list.
const MenuItem *DbusMenu::find(int id) const {
    for (const MenuItem &item : items_) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// The item (or the menu itself, id 0) with its children down to `depth` levels (-1: all).
GVariant *DbusMenu::layout(int id, int depth, GVariant *names) const {
    const std::set<std::string> wanted = wanted_names(names);
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // A single item is answered with no children, as the menu is flat; get_layout has already
    // checked that id exists.
    if (id != 0) {
        return g_variant_new("(i@a{sv}@av)", id, item_properties(*find(id), wanted),
                             g_variant_builder_end(&children));
    }
    // Depth 0 gives the root alone; any other depth, including -1, lists every item once with an
    // empty child array.
    if (depth != 0) {
        for (const MenuItem &item : items_) {
            g_variant_builder_add(
                &children, "v",
                g_variant_new("(i@a{sv}@av)", item.id, item_properties(item, wanted),
                              g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0)));
        }
    }
    GVariantBuilder root;
    g_variant_builder_init(&root, G_VARIANT_TYPE_VARDICT);
    // The root's only property, children-display submenu, also obeys the name filter.
    if (wanted.empty() || wanted.count("children-display") != 0) {
        g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
    return g_variant_new("(i@a{sv}@av)", 0, g_variant_builder_end(&root),
                         g_variant_builder_end(&children));
}

void DbusMenu::handle_call(const gchar *method, GVariant *parameters,
                           GDBusMethodInvocation *invocation) {
    // Each method of the interface has a branch; any other name is answered with UnknownMethod.
    const std::string name = method;
    if (name == "GetLayout") {
        get_layout(parameters, invocation);
    } else if (name == "GetGroupProperties") {
        get_group_properties(parameters, invocation);
    } else if (name == "GetProperty") {
        get_property(parameters, invocation);
    } else if (name == "Event") {
        event(parameters, invocation);
    } else if (name == "EventGroup") {
        event_group(parameters, invocation);
    } else if (name == "AboutToShow") {
        about_to_show(parameters, invocation);
    } else if (name == "AboutToShowGroup") {
        about_to_show_group(parameters, invocation);
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method);
    }
}

GVariant *DbusMenu::property(const gchar *name) const {
    const std::string which = name;
    if (which == "Version") {
        // Reports version 3 of the protocol, left-to-right text, normal status and no extra icon
        // theme paths; other names answer nullptr.
        return g_variant_new_uint32(3);
    }
    if (which == "TextDirection") {
        return g_variant_new_string("ltr");
    }
    if (which == "Status") {
        return g_variant_new_string("normal");
    }
    if (which == "IconThemePath") {
        return g_variant_new_strv(nullptr, 0);
    }
    return nullptr;
}

void DbusMenu::get_layout(GVariant *parameters, GDBusMethodInvocation *invocation) const {
    gint32 parent = 0;
    gint32 depth = 0;
    GVariant *names = nullptr;
    // The @as format gives a new reference to names, held by owned for the rest of the call.
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    const kesa::VariantOwner owned(names);
    // Parent 0 is the menu itself and always exists.
    if (parent != 0 && find(parent) == nullptr) {
        return_no_item(invocation, parent);
        return;
    }
    // The reply carries revision_ so a host can match the layout against LayoutUpdated.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, names)));
}

void DbusMenu::get_group_properties(GVariant *parameters, GDBusMethodInvocation *invocation) const {
    GVariantIter *ids = nullptr;
    GVariant *names = nullptr;
    g_variant_get(parameters, "(ai@as)", &ids, &names);
    const kesa::VariantOwner owned(names);
    const std::set<std::string> wanted = wanted_names(names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    // Unknown ids are skipped without an error: ids 1 and 9 yield properties for 1 alone.
    while (g_variant_iter_next(ids, "i", &id)) {
        if (const MenuItem *item = find(id)) {
            g_variant_builder_add(&result, "(i@a{sv})", id, item_properties(*item, wanted));
        }
    }
    // The iterator that g_variant_get made for ai is a new one and must be freed here.
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
}

void DbusMenu::get_property(GVariant *parameters, GDBusMethodInvocation *invocation) const {
    gint32 id = 0;
    const gchar *name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    const MenuItem *item = find(id);
    if (item == nullptr) {
        return_no_item(invocation, id);
        return;
    }
    // Only the asked-for property is built; the lookup returns a new reference, or null when the
    // item lacks it, such as toggle-state on an item that is not a check item or label on the
    // separator.
    const kesa::VariantOwner properties = kesa::adopt_variant(item_properties(*item, {name}));
    GVariant *value = g_variant_lookup_value(properties.get(), name, nullptr);
    if (value == nullptr) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "Menu item %d has no property %s", id, name);
        return;
    }
    // The v format adds its own reference to the non-floating value, so the lookup's reference is
    // released after.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
}

// Answers first and acts after, so that the host is not kept waiting by what a click starts.
void DbusMenu::event(GVariant *parameters, GDBusMethodInvocation *invocation) {
    gint32 id = 0;
    const gchar *event_id = nullptr;
    // The data and timestamp are skipped; id 0, the menu itself, is accepted.
    g_variant_get(parameters, "(i&svu)", &id, &event_id, nullptr, nullptr);
    if (id != 0 && find(id) == nullptr) {
        return_no_item(invocation, id);
        return;
    }
    // event_id points into parameters; the copy keeps the text for take_event after the reply.
    const std::string what = event_id;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    take_event(id, what.c_str());
}

void DbusMenu::event_group(GVariant *parameters, GDBusMethodInvocation *invocation) {
    GVariantIter *events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    std::vector<std::pair<int, std::string>> taken;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const gchar *event_id = nullptr;
    // Unknown ids go into idErrors; the others are copied with their event names to act on after
    // the reply, in their order.
    while (g_variant_iter_next(events, "(i&svu)", &id, &event_id, nullptr, nullptr)) {
        if (id != 0 && find(id) == nullptr) {
            g_variant_builder_add(&errors, "i", id);
        } else {
            taken.emplace_back(id, event_id);
        }
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    for (const auto &[item, what] : taken) {
        take_event(item, what.c_str());
    }
}

bool DbusMenu::take_event(int id, const gchar *event_id) {
    // Only clicked events on an item count; any event on the menu itself returns false.
    if (std::string(event_id) != "clicked" || id == 0) {
        return false; // opened, closed, hovered: nothing to do
    }
    const MenuItem *item = find(id);
    // Disabled items and separators are ignored, so an id that show has just disabled cannot fire.
    if (item == nullptr || !item->enabled || item->separator) {
        return false;
    }
    actions_.clicked(id);
    return true;
}

// The service does not announce every change of its conditions (a cable plugged in while the
// transmitter is off), so the opening menu has it read again; the items follow when the
// reading is in, announced as any change is.
void DbusMenu::about_to_show(GVariant *parameters, GDBusMethodInvocation *invocation) {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    if (id != 0 && find(id) == nullptr) {
        return_no_item(invocation, id);
        return;
    }
    // False: the host may show the current layout; any update arrives later through show.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    // Only the menu itself starts a new reading.
    if (id == 0) {
        actions_.opening();
    }
}

void DbusMenu::about_to_show_group(GVariant *parameters, GDBusMethodInvocation *invocation) {
    GVariantIter *ids = nullptr;
    g_variant_get(parameters, "(ai)", &ids);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    bool opening = false;
    while (g_variant_iter_next(ids, "i", &id)) {
        if (id != 0 && find(id) == nullptr) {
            g_variant_builder_add(&errors, "i", id);
        }
        // opening is set once however many times id 0 appears.
        opening = opening || id == 0;
    }
    g_variant_iter_free(ids);
    // Here opening runs before the reply, unlike in about_to_show.
    if (opening) {
        actions_.opening();
    }
    // updatesNeeded is always empty; only unknown ids come back, in idErrors.
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), &errors));
}

} // namespace kesasession
