/*
 * Reads a Set method call straight from its libdbus message, passes it to a PropertySetter and
 * builds the reply that dbus-glib would have produced. is_set_call selects the messages,
 * carry_out_set converts the value and builds the reply, and send_reply sends it. The other
 * functions assume the (ssv) signature that is_set_call checks.
 */
#include "bus/set_message.h"

#include <cstring>

namespace kesa {

namespace {

/* The value of a Set, inside its variant. */
DBusMessageIter set_value(DBusMessage *call) {
    DBusMessageIter arguments;
    dbus_message_iter_init(call, &arguments);
    // Skips the interface and property name strings to land on the variant, which holds the value.
    dbus_message_iter_next(&arguments);
    dbus_message_iter_next(&arguments);
    DBusMessageIter value;
    // Recursing enters the variant, so the returned iterator points at the value itself rather
    // than the container.
    dbus_message_iter_recurse(&arguments, &value);
    return value;
}

/* Fills value as the binding would for the property code, which reads only unsigned numbers
 * and texts; false for a value it reads as neither. */
bool read_value(DBusMessageIter *iter, ValueOwner &value) {
    switch (dbus_message_iter_get_arg_type(iter)) {
    case DBUS_TYPE_UINT32: {
        dbus_uint32_t number = 0;
        dbus_message_iter_get_basic(iter, &number);
        g_value_init(value.get(), G_TYPE_UINT);
        g_value_set_uint(value.get(), number);
        return true;
    }
    // A 16-bit value is widened into the same G_TYPE_UINT as a 32-bit one. For example, 1000 sent
    // as uint16 reaches the setter as the number 1000.
    case DBUS_TYPE_UINT16: {
        dbus_uint16_t number = 0;
        dbus_message_iter_get_basic(iter, &number);
        g_value_init(value.get(), G_TYPE_UINT);
        g_value_set_uint(value.get(), number);
        return true;
    }
    case DBUS_TYPE_STRING: {
        const char *text = nullptr;
        dbus_message_iter_get_basic(iter, &text);
        g_value_init(value.get(), G_TYPE_STRING);
        // g_value_set_string copies the text, so value stays valid after the message is released.
        g_value_set_string(value.get(), text);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool is_set_call(DBusMessage *call) {
    const char *interface = dbus_message_get_interface(call);
    // A call without an interface header is accepted as well as one naming the properties
    // interface.
    return dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
           (interface == nullptr || std::strcmp(interface, DBUS_INTERFACE_PROPERTIES) == 0) &&
           dbus_message_has_member(call, "Set") && dbus_message_has_signature(call, "ssv");
}

const char *set_property_name(DBusMessage *call) {
    const char *interface_name = nullptr;
    const char *property_name = nullptr;
    // No error is requested. If the arguments cannot be read, property_name keeps nullptr, and the
    // setter treats that as an unknown name.
    dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface_name, DBUS_TYPE_STRING,
                          &property_name, DBUS_TYPE_INVALID);
    return property_name;
}

MessageOwner carry_out_set(DBusMessage *call, PropertySetter &setter) {
    DBusMessageIter iter = set_value(call);
    ValueOwner value;
    const bool readable = read_value(&iter, value);
    ErrorSlot error;
    // An unreadable value is passed as nullptr rather than an empty GValue, so the setter sees a
    // type that no property takes.
    if (setter.set(set_property_name(call), readable ? value.get() : nullptr, error.out())) {
        return MessageOwner(dbus_message_new_method_return(call));
    }
    return MessageOwner(
        dbus_message_new_error(call, unmapped_error_name(error.get()).c_str(), error->message));
}

std::string unmapped_error_name(const GError *error) {
    std::string name = "org.freedesktop.DBus.GLib.UnmappedError.";
    // When the quark has no text, the name is just the prefix followed by "Code" and the number.
    if (const char *domain = g_quark_to_string(error->domain)) {
        bool word_start = true;
        for (const char *c = domain; *c != '\0'; ++c) {
            if (*c == '-' || *c == '_') {
                word_start = true;
                continue;
            }
            // For example, a domain "foo-bar_baz" becomes "FooBarBaz": each separator is dropped
            // and the letter after it is uppercased, as is the first letter.
            name += word_start ? g_ascii_toupper(*c) : *c;
            word_start = false;
        }
        name += '.';
    }
    // The code is printed as unsigned, so code 9 ends the name in "Code9".
    return name + "Code" + std::to_string(static_cast<unsigned>(error->code));
}

DBusHandlerResult send_reply(DBusConnection *connection, DBusMessage *call, MessageOwner reply) {
    // A caller that asked for no reply counts as handled, and the reply built is dropped when its
    // owner goes out of scope.
    if (dbus_message_get_no_reply(call)) {
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    // Both a reply that could not be created and a failed send report NEED_MEMORY, so libdbus may
    // dispatch the call again.
    if (!reply || !dbus_connection_send(connection, reply.get(), nullptr)) {
        return DBUS_HANDLER_RESULT_NEED_MEMORY;
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

} // namespace kesa
