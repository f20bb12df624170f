/* Keeps the item types that a plug-in announces, on its type module. */
#include "tm-plugin-module.h"

namespace {

// Key under which the module's announced types hang as object data.
constexpr const char *types_key = "tm-plugin-module-types";

void free_type_array(gpointer array) {
    g_array_free(static_cast<GArray *>(array), TRUE);
}

// Creates the array on first use and attaches it to the module, which frees it through
// free_type_array when the data is dropped or the module is finalized; a module with no
// announcements answers an empty array.
GArray *types_of(GTypeModule *module) {
    auto *types = static_cast<GArray *>(g_object_get_data(G_OBJECT(module), types_key));
    if (types == nullptr) {
        types = g_array_new(FALSE, FALSE, sizeof(GType));
        g_object_set_data_full(G_OBJECT(module), types_key, types, free_type_array);
    }
    return types;
}

} // namespace

void tm_plugin_module_add_type(GTypeModule *module, GType type) {
    g_return_if_fail(G_IS_TYPE_MODULE(module));
    if (type == G_TYPE_INVALID) {
        g_printerr("tm: plug-in module %s announced an invalid type\n", module->name);
        return;
    }
    // Appends in announcement order; the same type announced twice appears twice.
    g_array_append_val(types_of(module), type);
}

const GType *tm_plugin_module_get_types(GTypeModule *module, guint *count) {
    g_return_val_if_fail(G_IS_TYPE_MODULE(module), nullptr);
    GArray *types = types_of(module);
    *count = types->len;
    return reinterpret_cast<const GType *>(types->data);
}
