// One call on the bus sent without blocking, its answer sorted as the blocking client sorts it.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

#include "failure.h"
#include "glib_owners.h"

namespace kesaclient {

// The answer to a call: the reply's body (an empty tuple when it had none), or why it failed
// with the D-Bus error name when the bus or the service gave one.
struct CallAnswer {
    kesa::VariantOwner body;
    std::optional<Failure> failure;
    std::string error_name;
};

// Sends `message` on `connection` and runs `done` with the answer on the thread-default main
// context. Once `cancellable` is cancelled, `done` is never run (so it may hold its owner).
void send_call(GDBusConnection *connection, GDBusMessage *message, int timeout_ms,
               GCancellable *cancellable, std::function<void(CallAnswer)> done);

// A method call to the bus itself (org.freedesktop.DBus), for send_call().
kesa::ObjectOwner<GDBusMessage> bus_driver_call(const char *method, GVariant *parameters);

} // namespace kesaclient
