// Method calls on a bus connection that keep the default main context running while they wait.
#pragma once

#include "glib_owners.h"

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <string>

namespace sim {

// A new client connection to the message bus at `address` (authenticated, Hello sent).
// Throws std::runtime_error with the reason when it cannot connect.
kesa::ObjectOwner<GDBusConnection> open_bus_connection(const std::string &address);

// The outcome of one method call.
struct CallReply {
    // The reply's body (a tuple) on success; null on failure.
    kesa::VariantOwner value;
    // On failure: the D-Bus error name (empty for local failures such as a timeout) and the
    // message as the remote side wrote it (the "GDBus.Error:NAME: " prefix removed).
    std::string error_name;
    std::string error;

    bool ok() const { return value != nullptr; }
};

struct CallTarget {
    const char *destination;
    const char *object_path;
    const char *interface;
    const char *method;
    // G_DBUS_CALL_FLAGS_NO_AUTO_START for a call that must not have the bus start a service.
    GDBusCallFlags flags = G_DBUS_CALL_FLAGS_NONE;
};

// Sends the call asynchronously and dispatches the default main context until the reply
// arrives, so that services exported by this process keep answering meanwhile. `parameters`
// may be floating (it is consumed) or null; `reply_type` null accepts any reply body.
CallReply call_and_wait(GDBusConnection *connection, const CallTarget &target, GVariant *parameters,
                        const GVariantType *reply_type = nullptr,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A call to the bus daemon on `connection`, answered only after the bus has handled every message
// this connection sent before it (the bus takes one connection's messages in order): sent signals
// and calls have been routed, match rules added are in effect.
CallReply bus_round_trip(GDBusConnection *connection);

// The unix process id of the connection owning `name` on the bus, nullopt when nobody owns it
// or the bus cannot tell (the reason is printed then).
std::optional<pid_t> name_owner_pid(GDBusConnection *connection, const std::string &name);

// Asks the bus daemon for `name` without queueing; answers whether this connection became its
// primary owner. A refusal (policy, another owner) is printed with its reason.
bool request_bus_name(GDBusConnection *connection, const std::string &name);

// Gives `name` back; answers whether this connection had owned it.
bool release_bus_name(GDBusConnection *connection, const std::string &name);

} // namespace sim
