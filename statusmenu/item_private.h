/* The item's private record and the routines that the plug-in's source files share. */
#ifndef KESA_STATUS_MENU_ITEM_PRIVATE_H
#define KESA_STATUS_MENU_ITEM_PRIVATE_H

#include "kesa_status_menu_item.h"

#include <pelo.h>

#include <dbus/dbus-glib.h>
#include <gtk/gtk.h>

/* Fields that initialisation did not reach stay NULL. */
struct KesaStatusMenuItemPrivate {
    PeloContext *context;         /* owned: released in finalize */
    DBusGConnection *connection;  /* the shell's: not released by the item */
    DBusGProxy *properties_proxy; /* owned: the property reads */
    DBusGProxy *device_proxy;     /* owned: carries the "Changed" and "Error" subscriptions */
    GtkWidget *button;            /* the item's child */
};

KesaStatusMenuItemPrivate *kesa_status_menu_item_get_private(KesaStatusMenuItem *item);

/* The class's parent, kept by the class initialiser for finalize. */
GObjectClass *kesa_status_menu_item_parent_class();

void kesa_status_menu_item_init(KesaStatusMenuItem *item);
void kesa_status_menu_item_finalize(GObject *object);

/* Handler of "Changed", also run once at start when the transmitter was left on. */
void kesa_status_menu_item_update(DBusGProxy *proxy, KesaStatusMenuItem *item);
/* Handler of "Error": one banner with the identifier's translation. */
void kesa_status_menu_item_show_error(DBusGProxy *proxy, const char *message_id,
                                      KesaStatusMenuItem *item);
/* Handler of the button's "clicked": opens the control-panel applet. */
void kesa_status_menu_item_clicked(GtkButton *button, KesaStatusMenuItem *item);

#endif
