/* Owners of the GLib resources that the item uses only for the length of one call: the
 * shared ones, and the value a bus call fills. */
#ifndef KESA_STATUS_MENU_GLIB_OWNERS_H
#define KESA_STATUS_MENU_GLIB_OWNERS_H

#include <glib-object.h>

#include <glib_owners.h>

namespace kesa::statusmenu {

using kesa::ErrorOwner;
using kesa::ObjectOwner;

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
