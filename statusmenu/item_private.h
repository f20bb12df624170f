/* The item's private record and the routines that the plug-in's source files share. */
#ifndef KESA_STATUS_MENU_ITEM_PRIVATE_H
#define KESA_STATUS_MENU_ITEM_PRIVATE_H

#include "kesa_status_menu_item.h"

#include <pelo.h>

#include <dbus/dbus-glib.h>
#include <dbus/dbus.h>
#include <gtk/gtk.h>

/* Fields that initialisation did not reach stay NULL. */
struct KesaStatusMenuItemPrivate {
    PeloContext *context;         /* owned: released in finalize */
    DBusGConnection *connection;  /* the shell's: not released by the item */
    DBusGProxy *properties_proxy; /* owned: the property reads */
    DBusGProxy *device_proxy;     /* owned: carries the "Changed" and "Error" subscriptions */
    GtkWidget *button;            /* the item's child */
    gboolean watching_owner;      /* the owner of the daemon's name is followed */
    DBusPendingCall *reread;      /* owned: the pending read after a new owner appeared */
    guint reread_kilohertz;       /* the frequency it read, shown once the state is in */
};

KesaStatusMenuItemPrivate *kesa_status_menu_item_get_private(KesaStatusMenuItem *item);

/* The class's parent, kept by the class initialiser for finalize. */
GObjectClass *kesa_status_menu_item_parent_class();

void kesa_status_menu_item_init(KesaStatusMenuItem *item);
void kesa_status_menu_item_finalize(GObject *object);

/* Handler of "Changed", also run once at start when the transmitter was left on. */
void kesa_status_menu_item_update(DBusGProxy *proxy, KesaStatusMenuItem *item);
/* The value line for a frequency in kHz. */
void kesa_status_menu_item_show_frequency(KesaStatusMenuItem *item, guint kilohertz);
/* The status-area icon for "enabled"; the off text and no icon for any other state or none. */
void kesa_status_menu_item_show_state(KesaStatusMenuItem *item, const char *state);
/* The off text and no status-area icon. */
void kesa_status_menu_item_show_off(KesaStatusMenuItem *item);

/* Follows the owner of the daemon's name without ever starting the daemon: off when it goes,
 * a reread when one comes. False, with the reason printed, when the bus refused the watch. */
bool kesa_status_menu_item_watch_owner(KesaStatusMenuItem *item);
void kesa_status_menu_item_unwatch_owner(KesaStatusMenuItem *item);

/* Reads the frequency and the state again without blocking the shell, and shows them as
 * "Changed" does; a reread still pending is dropped first. */
void kesa_status_menu_item_reread(KesaStatusMenuItem *item);
/* Drops a pending reread: its answers are not shown. */
void kesa_status_menu_item_cancel_reread(KesaStatusMenuItem *item);

/* Handler of "Error": one banner with the identifier's translation. */
void kesa_status_menu_item_show_error(DBusGProxy *proxy, const char *message_id,
                                      KesaStatusMenuItem *item);
/* Handler of the button's "clicked": opens the control-panel applet. */
void kesa_status_menu_item_clicked(GtkButton *button, KesaStatusMenuItem *item);

#endif
