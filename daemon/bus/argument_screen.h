/* Refuses, with InvalidArgs, calls to the transmitter object that the binding would mishandle,
 * before it reads them; every other call goes on. Two kinds:
 * - arguments that hold an array of 16-bit integers, at any depth (inside a variant, a struct,
 *   a dict): the binding reads such arrays with 32-bit elements, past the end of the message,
 *   and a large one ends the daemon;
 * - Get, Set or GetAll with other arguments than (ss), (ssv) and (s): the binding then answers
 *   them from its own property support, and leaks what it read on each;
 * - Set of a value that is not a number or a text (a container, a descriptor): the binding
 *   leaks what it read of most of them, so each such call would grow the daemon. No property
 *   takes one: they would be refused all the same. */
#ifndef KESA_ARGUMENT_SCREEN_H
#define KESA_ARGUMENT_SCREEN_H

#include <dbus/dbus.h>

#include <dbus/dbus-glib.h>

namespace kesa {

class ArgumentScreen {
  public:
    /* Screens calls for object_path (kept, not copied) on connection until destroyed. Failing
     * to install the filter ends the start-up (report::fatal). */
    ArgumentScreen(DBusGConnection *connection, const char *object_path);
    ~ArgumentScreen();
    ArgumentScreen(const ArgumentScreen &) = delete;
    ArgumentScreen &operator=(const ArgumentScreen &) = delete;

  private:
    static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *self);

    DBusConnection *connection_;
    const char *object_path_;
};

/* Whether the values from iter to the end of its container hold an array of 16-bit integers. */
bool holds_int16_array(DBusMessageIter *iter);

/* The refusal's text for a call the binding would mishandle; nullptr for one it takes. */
const char *refusal_of(DBusMessage *call);

} // namespace kesa

#endif
