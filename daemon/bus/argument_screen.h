/* Refuses calls to the transmitter object whose arguments hold an array of 16-bit integers,
 * at any depth (inside a variant, a struct, a dict): the binding reads such arrays with 32-bit
 * elements, past the end of the message, and a large one ends the daemon. A connection filter
 * answers them with InvalidArgs before the binding reads them; every other call goes on. */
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

} // namespace kesa

#endif
