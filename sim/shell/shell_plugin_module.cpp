/*
 * Defines a GTypeModule subclass that loads a plug-in shared library by path. Loading opens the
 * library and looks up both the load and unload entry points. Only if both exist does it call load
 * with the module, so the plug-in can register its types. Unloading calls unload and closes the
 * library. The path is kept from creation until finalize.
 */
#include "shell_plugin_module.h"

#include <tm-plugin-module.h>

#include <gmodule.h>

namespace {

// parent must come first so the struct can be cast to and from GTypeModule; library is null while
// unloaded.
struct ShellPluginModule {
    GTypeModule parent;
    gchar *path;
    GModule *library;
};

struct ShellPluginModuleClass {
    GTypeModuleClass parent_class;
};

} // namespace

G_DEFINE_TYPE(ShellPluginModule, shell_plugin_module, G_TYPE_TYPE_MODULE)

static ShellPluginModule *as_plugin_module(GTypeModule *module) {
    return G_TYPE_CHECK_INSTANCE_CAST(module, shell_plugin_module_get_type(), ShellPluginModule);
}

static TmPluginModuleFunc entry_point(ShellPluginModule *module, const char *name) {
    gpointer symbol = nullptr;
    if (!g_module_symbol(module->library, name, &symbol) || symbol == nullptr) {
        g_printerr("shell: %s has no %s: %s\n", module->path, name, g_module_error());
        return nullptr;
    }
    return reinterpret_cast<TmPluginModuleFunc>(symbol);
}

static gboolean shell_plugin_module_load(GTypeModule *type_module) {
    ShellPluginModule *module = as_plugin_module(type_module);
    // Lazy binding resolves functions on first call. Local binding keeps the plug-in's symbols
    // from resolving references in libraries opened later.
    module->library =
        g_module_open(module->path, GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (module->library == nullptr) {
        g_printerr("shell: cannot load plug-in %s: %s\n", module->path, g_module_error());
        return FALSE;
    }
    TmPluginModuleFunc load = entry_point(module, TM_PLUGIN_MODULE_LOAD_SYMBOL);
    // Both symbols are checked up front, so a plug-in that could not be unloaded later is never
    // started.
    if (load == nullptr || entry_point(module, TM_PLUGIN_MODULE_UNLOAD_SYMBOL) == nullptr) {
        g_module_close(module->library);
        module->library = nullptr;
        return FALSE;
    }
    load(type_module);
    return TRUE;
}

static void shell_plugin_module_unload(GTypeModule *type_module) {
    ShellPluginModule *module = as_plugin_module(type_module);
    if (TmPluginModuleFunc unload = entry_point(module, TM_PLUGIN_MODULE_UNLOAD_SYMBOL))
        unload(type_module);
    if (!g_module_close(module->library))
        g_printerr("shell: cannot unload plug-in %s: %s\n", module->path, g_module_error());
    module->library = nullptr;
}

static void shell_plugin_module_finalize(GObject *object) {
    g_free(as_plugin_module(G_TYPE_MODULE(object))->path);
    G_OBJECT_CLASS(shell_plugin_module_parent_class)->finalize(object);
}

static void shell_plugin_module_class_init(ShellPluginModuleClass *klass) {
    G_OBJECT_CLASS(klass)->finalize = shell_plugin_module_finalize;
    G_TYPE_MODULE_CLASS(klass)->load = shell_plugin_module_load;
    G_TYPE_MODULE_CLASS(klass)->unload = shell_plugin_module_unload;
}

static void shell_plugin_module_init(ShellPluginModule *module) {
    module->path = nullptr;
    module->library = nullptr;
}

namespace shell {

GTypeModule *new_plugin_module(const std::string &path) {
    // The module starts unloaded; the type system loads it on the first g_type_module_use.
    auto *module =
        static_cast<ShellPluginModule *>(g_object_new(shell_plugin_module_get_type(), nullptr));
    module->path = g_strdup(path.c_str());
    g_type_module_set_name(G_TYPE_MODULE(module), path.c_str());
    return G_TYPE_MODULE(module);
}

} // namespace shell
