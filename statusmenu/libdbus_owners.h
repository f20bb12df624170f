/* Owners for the libdbus messages and pending calls of the item's reread. */
#ifndef KESA_STATUS_MENU_LIBDBUS_OWNERS_H
#define KESA_STATUS_MENU_LIBDBUS_OWNERS_H

#include <dbus/dbus.h>

#include <memory>

namespace kesa::statusmenu {

struct MessageUnref {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using MessageOwner = std::unique_ptr<DBusMessage, MessageUnref>;

struct PendingCallUnref {
    void operator()(DBusPendingCall *call) const { dbus_pending_call_unref(call); }
};
using PendingCallOwner = std::unique_ptr<DBusPendingCall, PendingCallUnref>;

/* A DBusError that is freed when the owner goes. */
class DBusErrorSlot {
  public:
    DBusErrorSlot() { dbus_error_init(&error_); }
    ~DBusErrorSlot() { dbus_error_free(&error_); }
    DBusErrorSlot(const DBusErrorSlot &) = delete;
    DBusErrorSlot &operator=(const DBusErrorSlot &) = delete;

    DBusError *get() { return &error_; }
    bool is_set() const { return dbus_error_is_set(&error_) != FALSE; }
    const char *message() const { return error_.message; }

  private:
    DBusError error_;
};

} // namespace kesa::statusmenu

#endif
