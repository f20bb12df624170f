/* Get, Set and GetAll of org.freedesktop.DBus.Properties on the transmitter object: each call
 * becomes a policy operation, and each refusal its error reply. */
#ifndef KESA_PROPERTY_CALLS_H
#define KESA_PROPERTY_CALLS_H

#include <dbus/dbus-glib.h>

#include "bus/call_activity.h"
#include "bus/argument_screen.h"
#include "bus/description_reply.h"
#include "bus/kesa_object.h"
#include "bus/notices.h"
#include "bus/property_setter.h"
#include "policy/transmitter.h"

namespace kesa {

/* Error domain and codes of the replies; clients see the message texts. */
inline constexpr GQuark kPropertyErrorDomain = 32;
enum PropertyErrorCode : gint {
    kPropertyErrorFailed = 0,
    kPropertyErrorReadOnly = 9,
    kPropertyErrorInvalid = 16,
};

inline constexpr guint kInterfaceVersion = 1;

class PropertyCalls final : public PropertySetter {
  public:
    PropertyCalls(Transmitter &transmitter, Notices &notices, CallActivity &activity)
        : transmitter_(transmitter), notices_(notices), activity_(activity) {}

    /* value: storage of the caller, initialised here with the property's type and value. */
    gboolean get(const char *property_name, GValue *value, GError **error);
    /* PropertySetter; the binding calls it too. */
    gboolean set(const char *property_name, const GValue *value, GError **error) override;

  private:
    gboolean set_state(const GValue *value, GError **error);
    bool read(const char *name, GValue *value) const;

    Transmitter &transmitter_;
    Notices &notices_;
    CallActivity &activity_;
};

/* The transmitter object published at its path, with its property methods answered by calls
 * and Introspect by the description built from kesa-device.xml, for as long as the export
 * lives. */
class TransmitterExport {
  public:
    TransmitterExport(DBusGConnection *connection, KesaObject *obj, PropertyCalls &calls);
    ~TransmitterExport();
    TransmitterExport(const TransmitterExport &) = delete;
    TransmitterExport &operator=(const TransmitterExport &) = delete;

  private:
    DBusGConnection *connection_;
    KesaObject *obj_;
    IntrospectionReply introspection_;
    ArgumentScreen screen_;
};

} // namespace kesa

#endif
