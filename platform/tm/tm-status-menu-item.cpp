/* The shell's status-menu item: a one-child container without a window of its own that holds
 * the item's bus connections and its status-area icon. */
#include "tm-status-menu-item.h"

#include <array>

namespace {

/* One slot for each bus type: session, system, starter. */
constexpr int bus_type_count = 3;

// Per-item state: the icon holds one reference owned by the item, and each connection slot,
// indexed by the DBusBusType value, stays null until that bus is first asked for.
struct TmStatusMenuItemPrivate {
    GdkPixbuf *status_area_icon;
    std::array<DBusGConnection *, bus_type_count> connections;
};

enum { STATUS_AREA_ICON_CHANGED, SIGNAL_COUNT };
// Signal ids, filled once in class_init.
guint item_signals[SIGNAL_COUNT];

} // namespace

G_DEFINE_TYPE_WITH_PRIVATE(TmStatusMenuItem, tm_status_menu_item, GTK_TYPE_BIN)

static TmStatusMenuItemPrivate *private_of(TmStatusMenuItem *item) {
    return static_cast<TmStatusMenuItemPrivate *>(tm_status_menu_item_get_instance_private(item));
}

// Asks for the border on each side plus the visible child's request: border 6 and a 40x20 child
// give 52x32, while a hidden or absent child leaves 12x12.
static void tm_status_menu_item_size_request(GtkWidget *widget, GtkRequisition *requisition) {
    const gint border = gtk_container_get_border_width(GTK_CONTAINER(widget));
    requisition->width = 2 * border;
    requisition->height = 2 * border;
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(widget));
    if (child != nullptr && gtk_widget_get_visible(child)) {
        GtkRequisition child_requisition;
        gtk_widget_size_request(child, &child_requisition);
        requisition->width += child_requisition.width;
        requisition->height += child_requisition.height;
    }
}

// The item has no window, so the child is placed in the same coordinates as the allocation, inset
// by the border.
static void tm_status_menu_item_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
    gtk_widget_set_allocation(widget, allocation);
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(widget));
    if (child == nullptr || !gtk_widget_get_visible(child))
        return;
    const gint border = gtk_container_get_border_width(GTK_CONTAINER(widget));
    // Width and height never fall below 1: a 30x10 allocation with border 6 gives the child 18x1.
    GtkAllocation inner = {allocation->x + border, allocation->y + border,
                           MAX(1, allocation->width - 2 * border),
                           MAX(1, allocation->height - 2 * border)};
    gtk_widget_size_allocate(child, &inner);
}

static void tm_status_menu_item_finalize(GObject *object) {
    TmStatusMenuItemPrivate *priv = private_of(TM_STATUS_MENU_ITEM(object));
    g_clear_object(&priv->status_area_icon);
    // Each cached connection is released once and its slot cleared before chaining up.
    for (DBusGConnection *&connection : priv->connections) {
        if (connection != nullptr)
            dbus_g_connection_unref(connection);
        connection = nullptr;
    }
    G_OBJECT_CLASS(tm_status_menu_item_parent_class)->finalize(object);
}

static void tm_status_menu_item_class_init(TmStatusMenuItemClass *klass) {
    G_OBJECT_CLASS(klass)->finalize = tm_status_menu_item_finalize;
    GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->size_request = tm_status_menu_item_size_request;
    widget_class->size_allocate = tm_status_menu_item_size_allocate;
    // Run-last with a class slot and no arguments; listeners read the new icon through the getter.
    item_signals[STATUS_AREA_ICON_CHANGED] =
        g_signal_new("status-area-icon-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                     G_STRUCT_OFFSET(TmStatusMenuItemClass, status_area_icon_changed), nullptr,
                     nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void tm_status_menu_item_init(TmStatusMenuItem *item) {
    gtk_widget_set_has_window(GTK_WIDGET(item), FALSE);
    TmStatusMenuItemPrivate *priv = private_of(item);
    priv->status_area_icon = nullptr;
    priv->connections.fill(nullptr);
}

DBusGConnection *tm_status_plugin_item_get_dbus_g_connection(TmStatusMenuItem *item,
                                                             DBusBusType type, GError **error) {
    g_return_val_if_fail(TM_IS_STATUS_MENU_ITEM(item), nullptr);
    // Rejects values outside the three slots before they are used as an index.
    if (type < 0 || type >= bus_type_count) {
        g_set_error(error, DBUS_GERROR, DBUS_GERROR_FAILED, "unknown bus type %d", type);
        g_printerr("tm: %s: unknown bus type %d\n", G_OBJECT_TYPE_NAME(item), type);
        return nullptr;
    }
    TmStatusMenuItemPrivate *priv = private_of(item);
    // Later calls answer the cached connection without touching the bus again.
    if (priv->connections[type] != nullptr)
        return priv->connections[type];
    GError *local_error = nullptr;
    DBusGConnection *connection = dbus_g_bus_get(type, &local_error);
    // A failed attempt leaves the slot empty, so a later call tries again; the message is read
    // before g_propagate_error, which hands local_error to the caller or frees it.
    if (connection == nullptr) {
        g_printerr("tm: %s: no connection to bus %d: %s\n", G_OBJECT_TYPE_NAME(item), type,
                   local_error->message);
        g_propagate_error(error, local_error);
        return nullptr;
    }
    priv->connections[type] = connection;
    return connection;
}

void tm_status_plugin_item_set_status_area_icon(TmStatusMenuItem *item, GdkPixbuf *icon) {
    g_return_if_fail(TM_IS_STATUS_MENU_ITEM(item));
    TmStatusMenuItemPrivate *priv = private_of(item);
    // Setting the same pixbuf again changes nothing and emits no signal.
    if (icon == priv->status_area_icon)
        return;
    // The new icon is referenced before the old one is dropped; every real change, including to
    // NULL, emits status-area-icon-changed.
    if (icon != nullptr)
        g_object_ref(icon);
    g_clear_object(&priv->status_area_icon);
    priv->status_area_icon = icon;
    g_signal_emit(item, item_signals[STATUS_AREA_ICON_CHANGED], 0);
}

GdkPixbuf *tm_status_plugin_item_get_status_area_icon(TmStatusMenuItem *item) {
    g_return_val_if_fail(TM_IS_STATUS_MENU_ITEM(item), nullptr);
    return private_of(item)->status_area_icon;
}
