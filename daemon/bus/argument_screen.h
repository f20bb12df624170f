/* Keeps calls to the transmitter object that the bus binding would mishandle from reaching its
 * argument conversion:
 * - a Set (ssv) whose value is not a number or a text (a container, a descriptor): the binding
 *   leaks what it reads of most such values, and reads arrays of 16-bit integers with 32-bit
 *   elements, past the end of the message, so that a large one ends the daemon. No property
 *   takes such a value, so the screen hands the Set to the property code as a value of another
 *   type and replies with its answer: the same text, code and error name as the binding would
 *   send for a number of the wrong type;
 * - any other call whose arguments hold an array of 16-bit integers, at any depth (inside a
 *   variant, a struct, a dict): refused with InvalidArgs;
 * - Get, Set or GetAll with other arguments than (ss), (ssv) and (s): the binding answers them
 *   from its own property support and leaks what it read on each; refused with InvalidArgs.
 * Every other call goes on to the binding. */
#ifndef KESA_ARGUMENT_SCREEN_H
#define KESA_ARGUMENT_SCREEN_H

#include <dbus/dbus.h>

#include <dbus/dbus-glib.h>

#include "bus/property_setter.h"
#include "bus/set_message.h"

namespace kesa {

class ArgumentScreen {
  public:
    /* Screens calls for object_path (kept, not copied) on connection until destroyed; Sets of
     * values of another type go to calls, as values no property takes. Failing to install the
     * filter ends the start-up (report::fatal). */
    ArgumentScreen(DBusGConnection *connection, const char *object_path, PropertySetter &calls);
    ~ArgumentScreen();
    ArgumentScreen(const ArgumentScreen &) = delete;
    ArgumentScreen &operator=(const ArgumentScreen &) = delete;

  private:
    static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *self);

    DBusConnection *connection_;
    const char *object_path_;
    PropertySetter &calls_;
};

/* Whether the values from iter to the end of its container hold an array of 16-bit integers. */
bool holds_int16_array(DBusMessageIter *iter);

/* Whether call is a Set (ssv) of the properties interface whose value is neither a number nor
 * a text. */
bool sets_a_value_of_another_type(DBusMessage *call);

/* The InvalidArgs refusal's text for any other call the binding would mishandle; nullptr for
 * one it takes. */
const char *refusal_of(DBusMessage *call);

} // namespace kesa

#endif
