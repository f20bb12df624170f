/*
 * Serves the tray item's interface on the session bus. export_on parses the introspection XML and
 * registers one object at kItemPath; its vtable forwards method calls to handle_call and property
 * reads to property. A HeldId ties that registration to the item's lifetime. The item keeps the
 * current TrayLook; show replaces it and emits only the change signals whose fields differ, so
 * hosts re-read just those properties. Most properties are fixed values; the title, icon name and
 * tooltip come from the look, and Menu points at kMenuPath.
 */
#include "status_notifier_item.h"

#include <string>

#include "dbus_menu.h"
#include "glib_owners.h"
#include "report.h"

namespace kesasession {

namespace {

constexpr const char *kInterface = "org.kde.StatusNotifierItem";

// The XML only declares the interface's shape. Every read of a declared property goes through
// property(), and every call to a declared method goes through handle_call().
constexpr const char *kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

// Builds a new empty array of (iiay) entries on each call, so each pixmap property and the tooltip
// get a fresh floating value that their consumer takes over.
GVariant *no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The user data is the item itself, given at registration. The set_property slot is nullptr
// because every property is read-only, and the trailing padding is zeroed.
const GDBusInterfaceVTable kVtable = {
    [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *method,
       GVariant *, GDBusMethodInvocation *invocation,
       gpointer self) { static_cast<StatusNotifierItem *>(self)->handle_call(method, invocation); },
    [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *name, GError **,
       gpointer self) -> GVariant * {
        return static_cast<const StatusNotifierItem *>(self)->property(name);
    },
    nullptr,
    {}};

} // namespace

// The item is made before the registration so that its address can serve as the vtable's user
// data. On either failure the unique_ptr destroys it before anything else holds that pointer.
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::export_on(GDBusConnection *bus,
                                                                  TrayLook look, Actions actions) {
    auto item =
        std::make_unique<StatusNotifierItem>(Private{}, bus, std::move(look), std::move(actions));
    kesa::ErrorSlot error;
    const kesa::NodeInfoOwner node(g_dbus_node_info_new_for_xml(kIntrospection, error.out()));
    if (!node) {
        report("cannot describe the tray item: " + kesa::error_text(error.get()));
        return nullptr;
    }
    // interfaces[0] is the single interface the XML declares.
    const guint id = g_dbus_connection_register_object(bus, kItemPath, node->interfaces[0],
                                                       &kVtable, item.get(), nullptr, error.out());
    if (id == 0) {
        report("cannot put the tray item on the session bus: " + kesa::error_text(error.get()));
        return nullptr;
    }
    // The id is stored only after registration succeeded. Releasing it takes the object off the
    // bus when the item is destroyed, so the vtable no longer reaches a dead item.
    item->registration_ =
        HeldId(id, [bus](guint held) { g_dbus_connection_unregister_object(bus, held); });
    return item;
}

void StatusNotifierItem::show(TrayLook look) {
    // The changes are worked out against the old look before it is replaced. The tooltip carries
    // the icon name too, so a new icon also counts as a new tooltip. For example, going from off
    // to on changes the icon, the title and the tooltip text, and all three signals go out.
    const bool icon = look.icon_name != look_.icon_name;
    const bool title = look.title != look_.title;
    const bool tooltip = icon || look.tooltip_title != look_.tooltip_title ||
                         look.tooltip_text != look_.tooltip_text;
    look_ = std::move(look);
    if (icon) {
        emit("NewIcon", nullptr);
    }
    if (title) {
        emit("NewTitle", nullptr);
    }
    if (tooltip) {
        emit("NewToolTip", nullptr);
    }
}

// A nullptr destination broadcasts the signal, and nullptr parameters suit the parameterless New*
// signals. A failed emit is only reported; the new look stays stored.
void StatusNotifierItem::emit(const char *signal, GVariant *parameters) {
    kesa::ErrorSlot error;
    if (!g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kInterface, signal, parameters,
                                       error.out())) {
        report(std::string("cannot announce the tray item's ") + signal + ": " +
               kesa::error_text(error.get()));
    }
}

// Answers first and acts after, so that the host is not kept waiting.
void StatusNotifierItem::handle_call(const gchar *method, GDBusMethodInvocation *invocation) {
    // The method name is copied first, so the comparisons below do not read from an invocation
    // that has already been answered.
    const std::string name = method;
    // Each of the four declared methods gets the same empty reply, whether or not it then acts.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate") {
        actions_.activate();
    } else if (name == "SecondaryActivate") {
        actions_.secondary_activate();
    }
    // ContextMenu: hosts show the exported menu themselves. Scroll: no meaning here.
}

// Each read builds a new floating GVariant, so it always reflects the look that show() stored
// last. Category, Id and Status are fixed strings, unused string properties are empty, and pixmap
// properties are empty arrays.
GVariant *StatusNotifierItem::property(const gchar *name) const {
    const std::string which = name;
    if (which == "Category") {
        return g_variant_new_string("Hardware");
    }
    if (which == "Id") {
        return g_variant_new_string("kesa");
    }
    if (which == "Title") {
        return g_variant_new_string(look_.title.c_str());
    }
    if (which == "Status") {
        return g_variant_new_string("Active");
    }
    if (which == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (which == "IconName") {
        return g_variant_new_string(look_.icon_name.c_str());
    }
    if (which == "OverlayIconName" || which == "AttentionIconName" ||
        which == "AttentionMovieName" || which == "IconThemePath") {
        return g_variant_new_string("");
    }
    if (which == "IconPixmap" || which == "OverlayIconPixmap" || which == "AttentionIconPixmap") {
        return no_pixmaps();
    }
    if (which == "ToolTip") {
        // The tooltip struct holds the icon name, an empty pixmap list, the title and the text.
        // "@a(iiay)" takes the ready-made GVariant from no_pixmaps() in place of building one from
        // C values.
        return g_variant_new("(s@a(iiay)ss)", look_.icon_name.c_str(), no_pixmaps(),
                             look_.tooltip_title.c_str(), look_.tooltip_text.c_str());
    }
    if (which == "ItemIsMenu") {
        return g_variant_new_boolean(FALSE);
    }
    if (which == "Menu") {
        return g_variant_new_object_path(kMenuPath);
    }
    // All sixteen declared properties are matched above, so only an undeclared name reaches this
    // nullptr.
    return nullptr;
}

} // namespace kesasession
