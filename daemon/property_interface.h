/* Get, Set and GetAll of org.freedesktop.DBus.Properties on the transmitter object. */
#ifndef KESA_PROPERTY_INTERFACE_H
#define KESA_PROPERTY_INTERFACE_H

#include "kesa_object.h"

/* Error domain and codes of the replies; clients see the message texts. */
constexpr GQuark kPropertyErrorDomain = 32;
enum PropertyErrorCode : gint {
    kPropertyErrorFailed = 0,
    kPropertyErrorReadOnly = 9,
    kPropertyErrorInvalid = 16,
};

/* value: storage of the caller, initialised here with the property's type and value. */
gboolean kesa_object_properties_get(KesaObject *obj, const char *interface_name,
                                    const char *property_name, GValue *value, GError **error);
gboolean kesa_object_properties_set(KesaObject *obj, const char *interface_name,
                                    const char *property_name, GValue *value, GError **error);
gboolean kesa_object_properties_get_all(KesaObject *obj, const char *interface_name,
                                        GHashTable **properties, GError **error);

/* "true", or why the transmitter cannot be started now. */
const char *startable_text(const KesaObject *obj);

#endif
