/* The FM transmitter's entry in the desktop shell's status menu: a widget type that the
 * plug-in registers in the shell's type module when the shell loads it. */
#ifndef KESA_STATUS_MENU_ITEM_H
#define KESA_STATUS_MENU_ITEM_H

#include <tm-plugin-module.h>
#include <tm-status-menu-item.h>

G_BEGIN_DECLS

#define KESA_TYPE_STATUS_MENU_ITEM (kesa_status_menu_item_get_type())
#define KESA_STATUS_MENU_ITEM(obj)                                                                 \
    (G_TYPE_CHECK_INSTANCE_CAST((obj), KESA_TYPE_STATUS_MENU_ITEM, KesaStatusMenuItem))

typedef struct _KesaStatusMenuItem KesaStatusMenuItem;
typedef struct _KesaStatusMenuItemClass KesaStatusMenuItemClass;

struct _KesaStatusMenuItem {
    TmStatusMenuItem parent;
};

struct _KesaStatusMenuItemClass {
    TmStatusMenuItemClass parent_class;
};

/* The registered type, or 0 before the shell has loaded the plug-in. */
GType kesa_status_menu_item_get_type(void);

G_END_DECLS

#endif
