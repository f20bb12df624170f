/* The plug-in's entry points: registers the item type in the shell's type module. */
#include "item_private.h"
#include "item_texts.h"

#include <gmodule.h>

namespace {

GType item_type = 0;
/* The size of the private record until the class initialiser turns it into its offset. */
gint private_offset = 0;
GObjectClass *parent_class = nullptr;

void class_init(gpointer klass, gpointer) {
    parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    g_type_class_adjust_private_offset(klass, &private_offset);
    G_OBJECT_CLASS(klass)->finalize = kesa_status_menu_item_finalize;
}

void class_finalize(gpointer, gpointer) {}

void instance_init(GTypeInstance *instance, gpointer) {
    kesa_status_menu_item_init(reinterpret_cast<KesaStatusMenuItem *>(instance));
}

} // namespace

KesaStatusMenuItemPrivate *kesa_status_menu_item_get_private(KesaStatusMenuItem *item) {
    return static_cast<KesaStatusMenuItemPrivate *>(G_STRUCT_MEMBER_P(item, private_offset));
}

GObjectClass *kesa_status_menu_item_parent_class() {
    return parent_class;
}

extern "C" {

G_MODULE_EXPORT void tm_plugin_module_load(GTypeModule *module) {
    const GTypeInfo info = {
        sizeof(KesaStatusMenuItemClass),
        nullptr, /* base_init */
        nullptr, /* base_finalize */
        class_init,
        class_finalize,
        nullptr, /* class_data */
        sizeof(KesaStatusMenuItem),
        0, /* n_preallocs */
        instance_init,
        nullptr, /* value_table */
    };
    private_offset = sizeof(KesaStatusMenuItemPrivate);
    item_type = g_type_module_register_type(module, tm_status_menu_item_get_type(),
                                            kesa::statusmenu::kTypeName, &info, GTypeFlags(0));
    tm_plugin_module_add_type(module, item_type);
}

G_MODULE_EXPORT void tm_plugin_module_unload(GTypeModule *) {}

G_MODULE_EXPORT GType kesa_status_menu_item_get_type(void) {
    return item_type;
}

} // extern "C"
