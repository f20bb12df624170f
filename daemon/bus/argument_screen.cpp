/*
 * Installs a libdbus connection filter that sees each method call to one object path before the
 * bus binding does. A Set whose variant holds a container or a descriptor is answered at once
 * through carry_out_set. Any other call is walked, at every depth, for an array of 16-bit
 * integers, and is checked against the property methods' signatures. Calls that pass both tests go
 * on unhandled, and the rest get InvalidArgs.
 */
#include "bus/argument_screen.h"

#include <dbus/dbus-glib-lowlevel.h>

#include <cstring>
#include <memory>

#include "glib_owners.h"
#include "libdbus_owners.h"
#include "report/report.h"

namespace kesa {

namespace {

bool is_int16(int type) {
    return type == DBUS_TYPE_INT16 || type == DBUS_TYPE_UINT16;
}

bool is_container(int type) {
    return type == DBUS_TYPE_ARRAY || type == DBUS_TYPE_VARIANT || type == DBUS_TYPE_STRUCT ||
           type == DBUS_TYPE_DICT_ENTRY;
}

/* Whether the value at iter, a container, holds an array of 16-bit integers. */
bool container_holds_int16_array(DBusMessageIter *iter) {
    int type = dbus_message_iter_get_arg_type(iter);
    // For aq or an, the element type alone answers without reading any element; arrays of arrays,
    // variants, structs or dict entries are entered below.
    if (type == DBUS_TYPE_ARRAY) {
        int element = dbus_message_iter_get_element_type(iter);
        if (is_int16(element)) {
            return true;
        }
        if (!is_container(element)) {
            return false; /* an array of other basic values: nothing inside to look at */
        }
    }
    // A variant, struct or dict entry is always entered, and holds_int16_array then walks every
    // value inside it. Example: a variant holding (s, aq) recurses into the struct, skips s, and
    // stops with true at aq.
    DBusMessageIter inner;
    dbus_message_iter_recurse(iter, &inner);
    return holds_int16_array(&inner);
}

struct PropertyMethod {
    const char *member;
    const char *signature;
};

constexpr PropertyMethod kPropertyMethods[] = {
    {"Get", "ss"},
    {"Set", "ssv"},
    {"GetAll", "s"},
};

/* A property method (by its member name, with the properties interface or none) called with
 * other arguments than its own. */
bool is_property_interface(DBusMessage *call) {
    const char *interface = dbus_message_get_interface(call);
    return interface == nullptr || std::strcmp(interface, DBUS_INTERFACE_PROPERTIES) == 0;
}

// Only the first matching member decides, and a call on another interface is never misshapen.
// Example: GetAll with signature ss gives true, while GetAll with s gives false.
bool is_misshapen_property_call(DBusMessage *call) {
    if (!is_property_interface(call)) {
        return false;
    }
    for (const PropertyMethod &method : kPropertyMethods) {
        if (dbus_message_has_member(call, method.member)) {
            return !dbus_message_has_signature(call, method.signature);
        }
    }
    return false;
}

} // namespace

// Walks along one level; basic values are skipped, and the first container holding such an array
// ends the walk with true.
bool holds_int16_array(DBusMessageIter *iter) {
    for (int type = dbus_message_iter_get_arg_type(iter); type != DBUS_TYPE_INVALID;
         dbus_message_iter_next(iter), type = dbus_message_iter_get_arg_type(iter)) {
        if (is_container(type) && container_holds_int16_array(iter)) {
            return true;
        }
    }
    return false;
}

bool sets_a_value_of_another_type(DBusMessage *call) {
    if (!is_set_call(call)) {
        return false;
    }
    DBusMessageIter arguments;
    dbus_message_iter_init(call, &arguments);
    dbus_message_iter_next(&arguments);
    dbus_message_iter_next(&arguments);
    DBusMessageIter value;
    dbus_message_iter_recurse(&arguments, &value);
    int type = dbus_message_iter_get_arg_type(&value);
    // Containers, including arrays of 16-bit integers, and descriptors count as another type;
    // numbers, booleans, strings, object paths and signatures go on to the binding.
    return !dbus_type_is_basic(type) || type == DBUS_TYPE_UNIX_FD;
}

const char *refusal_of(DBusMessage *call) {
    DBusMessageIter arguments;
    // Iterator init fails for a call with no arguments, which then goes straight to the property
    // check; because the array check runs first, a misshapen Get carrying aq gets the array text.
    if (dbus_message_iter_init(call, &arguments) && holds_int16_array(&arguments)) {
        return "Arrays of 16-bit integers are not accepted";
    }
    if (is_misshapen_property_call(call)) {
        return "Wrong arguments for a property method";
    }
    return nullptr;
}

ArgumentScreen::ArgumentScreen(DBusGConnection *connection, const char *object_path,
                               PropertySetter &calls)
    : connection_(dbus_g_connection_get_connection(connection)), object_path_(object_path),
      calls_(calls) {
    if (!dbus_connection_add_filter(connection_, &ArgumentScreen::filter, this, nullptr)) {
        report::fatal(text::kNoArgumentScreen, text::kOutOfMemory);
    }
}

ArgumentScreen::~ArgumentScreen() {
    dbus_connection_remove_filter(connection_, &ArgumentScreen::filter, this);
}

DBusHandlerResult ArgumentScreen::filter(DBusConnection *connection, DBusMessage *message,
                                         void *self) {
    auto *screen = static_cast<const ArgumentScreen *>(self);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
        !dbus_message_has_path(message, screen->object_path_)) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    // This test runs before refusal_of, so a Set whose variant holds an array of 16-bit integers
    // gets the property code's answer instead of InvalidArgs.
    if (sets_a_value_of_another_type(message)) {
        return send_reply(connection, message, carry_out_set(message, screen->calls_));
    }
    const char *refusal = refusal_of(message);
    if (refusal == nullptr) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    return send_reply(
        connection, message,
        MessageOwner(dbus_message_new_error(message, DBUS_ERROR_INVALID_ARGS, refusal)));
}

} // namespace kesa
