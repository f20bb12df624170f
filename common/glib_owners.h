/* Owners for GLib, GObject and GIO resources: unique_ptr with the library's own release
 * function. The one set shared by the daemon, the plug-in, the client and the simulated
 * handset. */
#ifndef KESA_GLIB_OWNERS_H
#define KESA_GLIB_OWNERS_H

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <string>

namespace kesa {

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorOwner = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectOwner = std::unique_ptr<T, ObjectUnref>;

/* Memory of g_malloc: a string, or an array of strings whose strings are not owned. */
struct StringFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using StringOwner = std::unique_ptr<gchar, StringFree>;

struct StrvFree {
    void operator()(gchar **texts) const { g_strfreev(texts); }
};
using StrvOwner = std::unique_ptr<gchar *, StrvFree>;

struct ByteArrayFree {
    void operator()(GArray *array) const { g_array_free(array, TRUE); }
};
using ByteArrayOwner = std::unique_ptr<GArray, ByteArrayFree>;

struct PointerArrayUnref {
    void operator()(GPtrArray *array) const { g_ptr_array_unref(array); }
};
using PointerArrayOwner = std::unique_ptr<GPtrArray, PointerArrayUnref>;

struct VariantUnref {
    void operator()(GVariant *value) const { g_variant_unref(value); }
};
using VariantOwner = std::unique_ptr<GVariant, VariantUnref>;

struct NodeInfoUnref {
    void operator()(GDBusNodeInfo *info) const { g_dbus_node_info_unref(info); }
};
using NodeInfoOwner = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

struct MainLoopUnref {
    void operator()(GMainLoop *loop) const { g_main_loop_unref(loop); }
};
using MainLoopOwner = std::unique_ptr<GMainLoop, MainLoopUnref>;

/* Takes ownership of a variant, sinking a floating reference. */
inline VariantOwner adopt_variant(GVariant *value) {
    return VariantOwner(value == nullptr ? nullptr : g_variant_ref_sink(value));
}

/* The message of an error, or a fixed text when there is none. */
inline std::string error_text(const GError *error) {
    return error == nullptr ? std::string("(no error details)") : std::string(error->message);
}

/* Collects a GError from a call that takes a GError ** and owns it afterwards:
 *   ErrorSlot error; call(..., error.out()); if (error) use(error->message); */
class ErrorSlot {
  public:
    GError **out() { return &raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    const GError *operator->() const { return raw_; }
    const GError *get() const { return raw_; }
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot &) = delete;
    ErrorSlot &operator=(const ErrorSlot &) = delete;
    ~ErrorSlot() {
        if (raw_ != nullptr) {
            g_error_free(raw_);
        }
    }

  private:
    GError *raw_ = nullptr;
};

/* A GValue filled by a call; unset when the owner goes. */
class ValueOwner {
  public:
    ValueOwner() = default;
    ValueOwner(const ValueOwner &) = delete;
    ValueOwner &operator=(const ValueOwner &) = delete;
    ~ValueOwner() { release(); }

    GValue *get() { return &value_; }
    void release() {
        if (G_IS_VALUE(&value_)) {
            g_value_unset(&value_);
        }
    }

  private:
    GValue value_ = G_VALUE_INIT;
};

} // namespace kesa

#endif
