/* A Set call as a libdbus message, for the filters that answer it before the bus binding sees
 * it: what it asks for, and the reply the binding would have sent. */
#ifndef KESA_SET_MESSAGE_H
#define KESA_SET_MESSAGE_H

#include <dbus/dbus.h>

#include <string>

#include "glib_owners.h"
#include "libdbus_owners.h"
#include "bus/property_setter.h"

namespace kesa {

/* Whether call is a Set with the arguments (ssv), of the properties interface or of none. */
bool is_set_call(DBusMessage *call);

/* The property name of a Set (ssv). */
const char *set_property_name(DBusMessage *call);

/* Carries out a Set (ssv) through setter with its value converted as the binding converts it
 * (an unsigned integer of 16 or 32 bits as a number, a text as a text; a value of any other
 * type as a value no property takes), and makes the reply the binding would send: an empty
 * return, or the setter's error under the name the binding gives it. */
MessageOwner carry_out_set(DBusMessage *call, PropertySetter &setter);

/* The error name the binding gives error, whose domain has no table registered with it: a
 * fixed prefix, the domain's quark text with each of its words capitalised and '-' and '_'
 * dropped, and the code. */
std::string unmapped_error_name(const GError *error);

/* Sends reply to call unless the caller wants none. */
DBusHandlerResult send_reply(DBusConnection *connection, DBusMessage *call, MessageOwner reply);

} // namespace kesa

#endif
