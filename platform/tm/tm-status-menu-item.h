/* Desktop shell: the status-menu item, the base of every entry that a plug-in adds to the
 * shell's status menu.
 *
 * An item is a container with one child (the entry's widget). It can ask the shell for a bus
 * connection and can put one icon into the shell's status area; the shell listens to
 * "status-area-icon-changed" to show it. */
#ifndef TM_STATUS_MENU_ITEM_H
#define TM_STATUS_MENU_ITEM_H

#include <dbus/dbus-glib.h>
#include <gtk/gtk.h>

G_BEGIN_DECLS

#define TM_TYPE_STATUS_MENU_ITEM (tm_status_menu_item_get_type())
#define TM_STATUS_MENU_ITEM(obj)                                                                   \
    (G_TYPE_CHECK_INSTANCE_CAST((obj), TM_TYPE_STATUS_MENU_ITEM, TmStatusMenuItem))
#define TM_IS_STATUS_MENU_ITEM(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), TM_TYPE_STATUS_MENU_ITEM))

typedef struct _TmStatusMenuItem TmStatusMenuItem;
typedef struct _TmStatusMenuItemClass TmStatusMenuItemClass;

struct _TmStatusMenuItem {
    GtkBin parent;
};

struct _TmStatusMenuItemClass {
    GtkBinClass parent_class;
    /* Signal "status-area-icon-changed": the item's status-area icon was set or removed. */
    void (*status_area_icon_changed)(TmStatusMenuItem *item);
};

GType tm_status_menu_item_get_type(void);

/* Answers a connection to the bus of the given type (DBUS_BUS_SYSTEM for the system bus). The
 * item keeps the connection for its lifetime; the caller does not release it. On failure answers
 * NULL and fills error. */
DBusGConnection *tm_status_plugin_item_get_dbus_g_connection(TmStatusMenuItem *item,
                                                             DBusBusType type, GError **error);

/* Shows icon in the shell's status area for this item, or removes the item's icon when icon is
 * NULL. The item takes its own reference. */
void tm_status_plugin_item_set_status_area_icon(TmStatusMenuItem *item, GdkPixbuf *icon);

/* The item's current status-area icon, or NULL; the item keeps the reference. */
GdkPixbuf *tm_status_plugin_item_get_status_area_icon(TmStatusMenuItem *item);

G_END_DECLS

#endif
