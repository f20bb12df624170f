/* Owners for GLib resources held for the length of one call: unique_ptr with the library's
 * own release function. Shared by the daemon and the plug-in. */
#ifndef KESA_GLIB_OWNERS_H
#define KESA_GLIB_OWNERS_H

#include <glib-object.h>

#include <memory>

namespace kesa {

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorOwner = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectOwner = std::unique_ptr<T, ObjectUnref>;

struct StringFree {
    void operator()(gchar *text) const { g_free(text); }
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

} // namespace kesa

#endif
