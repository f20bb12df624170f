// Owners for GLib, GObject and GIO values: unique_ptr with the library's own free function.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace sim {

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
struct GVariantUnref {
    void operator()(GVariant *value) const { g_variant_unref(value); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GStrvFree {
    void operator()(gchar **strings) const { g_strfreev(strings); }
};
struct GDBusNodeInfoUnref {
    void operator()(GDBusNodeInfo *info) const { g_dbus_node_info_unref(info); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
template <typename T> using ObjectPtr = std::unique_ptr<T, GObjectUnref>;
using CharPtr = std::unique_ptr<gchar, GFree>;
using StrvPtr = std::unique_ptr<gchar *, GStrvFree>;
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoUnref>;

// Takes ownership of a variant, sinking a floating reference.
inline VariantPtr adopt_variant(GVariant *value) {
    return VariantPtr(value == nullptr ? nullptr : g_variant_ref_sink(value));
}

// The message of an error, or a fixed text when there is none.
inline std::string error_text(const GError *error) {
    return error == nullptr ? std::string("(no error details)") : std::string(error->message);
}

} // namespace sim
