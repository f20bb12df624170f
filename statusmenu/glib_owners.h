/* Owners of the GLib resources that the item uses only for the length of one call. */
#ifndef KESA_STATUS_MENU_GLIB_OWNERS_H
#define KESA_STATUS_MENU_GLIB_OWNERS_H

#include <glib-object.h>

#include <memory>

namespace kesa::statusmenu {

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorOwner = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectOwner = std::unique_ptr<T, ObjectUnref>;

/* A GValue filled by a bus call; unset when the owner goes. */
class ValueOwner {
  public:
    ValueOwner() = default;
    ValueOwner(const ValueOwner &) = delete;
    ValueOwner &operator=(const ValueOwner &) = delete;
    ~ValueOwner() { release(); }

    GValue *get() { return &value_; }
    void release() {
        if (G_IS_VALUE(&value_))
            g_value_unset(&value_);
    }

  private:
    GValue value_ = G_VALUE_INIT;
};

} // namespace kesa::statusmenu

#endif
