/* The transmitter's object on the bus: a thin GObject with the three signals the bus exports
 * ("changed", "error", "info"). Its property methods are answered by PropertyCalls. */
#ifndef KESA_OBJECT_H
#define KESA_OBJECT_H

#include <glib-object.h>

namespace kesa {
class PropertyCalls;
}

struct KesaObject {
    GObject parent;
    kesa::PropertyCalls *calls; /* not owned; set before the object is exported */
};

struct KesaObjectClass {
    GObjectClass parent;
    guint changed_signal_id;
    guint error_signal_id;
    guint info_signal_id;
};

GType kesa_object_get_type(void);

#define KESA_TYPE_OBJECT (kesa_object_get_type())
#define KESA_OBJECT_GET_CLASS(obj)                                                                 \
    (G_TYPE_INSTANCE_GET_CLASS((obj), KESA_TYPE_OBJECT, KesaObjectClass))

void kesa_object_emit_changed(KesaObject *obj);
void kesa_object_emit_error(KesaObject *obj, const char *error_id);
/* "info" with key, value and a NULL-terminated list of components. */
void kesa_object_emit_info(KesaObject *obj, const char *key, const char *value,
                           const char *const *components);

#endif
