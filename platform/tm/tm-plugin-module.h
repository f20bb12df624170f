/* Desktop shell: the plug-in module interface.
 *
 * The shell loads a status-menu plug-in into a GTypeModule and calls its exported
 * tm_plugin_module_load(). The plug-in registers its item types in that module and announces
 * each with tm_plugin_module_add_type(); the shell then creates one item of every announced type.
 * tm_plugin_module_unload() is called before the module is unloaded. */
#ifndef TM_PLUGIN_MODULE_H
#define TM_PLUGIN_MODULE_H

#include <glib-object.h>

G_BEGIN_DECLS

#define TM_PLUGIN_MODULE_LOAD_SYMBOL "tm_plugin_module_load"
#define TM_PLUGIN_MODULE_UNLOAD_SYMBOL "tm_plugin_module_unload"

typedef void (*TmPluginModuleFunc)(GTypeModule *module);

/* Exported by every plug-in. */
void tm_plugin_module_load(GTypeModule *module);
void tm_plugin_module_unload(GTypeModule *module);

/* Announces an item type that the plug-in registered in module. */
void tm_plugin_module_add_type(GTypeModule *module, GType type);

/* The item types announced in module, in the order of their announcement; *count receives
 * their number. The array belongs to the module. */
const GType *tm_plugin_module_get_types(GTypeModule *module, guint *count);

G_END_DECLS

#endif
