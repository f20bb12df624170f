/*
 * Installs a connection filter that answers Introspect on one object path with the fixed text
 * kTransmitterIntrospection, so the binding's object handler never sees that call. The filter does
 * the matching, and answer builds and sends the one-string reply.
 */
#include "bus/description_reply.h"

#include <dbus/dbus-glib-lowlevel.h>

#include "kesa-device-introspection.h"
#include "libdbus_owners.h"
#include "report/report.h"

namespace kesa {

IntrospectionReply::IntrospectionReply(DBusGConnection *connection, const char *object_path)
    : connection_(dbus_g_connection_get_connection(connection)), object_path_(object_path) {
    // The filter's data is this, with no free function, so the object must stay at one address
    // until the destructor removes it.
    if (!dbus_connection_add_filter(connection_, &IntrospectionReply::filter, this, nullptr)) {
        report::fatal(text::kNoIntrospectionReply, text::kOutOfMemory);
    }
}

IntrospectionReply::~IntrospectionReply() {
    dbus_connection_remove_filter(connection_, &IntrospectionReply::filter, this);
}

/* Everything but Introspect on our path goes on to the next handler. */
DBusHandlerResult IntrospectionReply::filter(DBusConnection *connection, DBusMessage *message,
                                             void *self) {
    auto *reply = static_cast<const IntrospectionReply *>(self);
    if (!dbus_message_is_method_call(message, DBUS_INTERFACE_INTROSPECTABLE, "Introspect") ||
        !dbus_message_has_path(message, reply->object_path_)) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    return reply->answer(connection, message);
}

/* Running out of memory is handed back to the connection, which calls the filter again. */
DBusHandlerResult IntrospectionReply::answer(DBusConnection *connection, DBusMessage *call) const {
    // A caller that asked for no reply gets none, yet the call is still taken so that the binding
    // does not answer it either.
    if (dbus_message_get_no_reply(call)) {
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    MessageOwner reply(dbus_message_new_method_return(call));
    if (!reply) {
        return DBUS_HANDLER_RESULT_NEED_MEMORY;
    }
    // libdbus reads a string argument through a pointer to the char pointer, hence this local
    // whose address is passed.
    const char *text = kTransmitterIntrospection;
    if (!dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) ||
        !dbus_connection_send(connection, reply.get(), nullptr)) {
        return DBUS_HANDLER_RESULT_NEED_MEMORY;
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

} // namespace kesa
