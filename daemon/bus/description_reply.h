/* The answer to Introspect on the transmitter object: the description built from
 * kesa-device.xml. The binding would answer with one of its own making, which lists the
 * property methods twice (its own and ours) and no properties; a connection filter, which runs
 * before the binding's object handler, answers first. */
#ifndef KESA_INTROSPECTION_REPLY_H
#define KESA_INTROSPECTION_REPLY_H

#include <dbus/dbus.h>

#include <dbus/dbus-glib.h>

namespace kesa {

class IntrospectionReply {
  public:
    /* Answers Introspect calls for object_path (kept, not copied) on connection from now on,
     * until destroyed. Failing to install the filter ends the start-up (report::fatal). */
    IntrospectionReply(DBusGConnection *connection, const char *object_path);
    ~IntrospectionReply();
    IntrospectionReply(const IntrospectionReply &) = delete;
    IntrospectionReply &operator=(const IntrospectionReply &) = delete;

  private:
    static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *self);
    DBusHandlerResult answer(DBusConnection *connection, DBusMessage *call) const;

    DBusConnection *connection_;
    const char *object_path_;
};

} // namespace kesa

#endif
