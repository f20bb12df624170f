// kesactl's connection to the transmitter service: property reads and writes through the
// standard properties interface, and the outcome of each call sorted by whose fault it was.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "exit_status.h"
#include "glib_owners.h"

namespace kesactl {

using kesa::VariantOwner;

// Why a call did not succeed: the daemon refused or failed (ExitStatus::refused, with the
// daemon's own text) or the bus could not deliver it (ExitStatus::unreachable, with the bus's
// reason).
struct Failure {
    ExitStatus status = ExitStatus::refused;
    std::string text;
};

// The outcome of one call: a value (for Get, the property's value itself) or a failure.
struct Reply {
    VariantOwner value;
    std::optional<Failure> failure;

    bool ok() const { return !failure.has_value(); }
};

// Whether a call may have the bus start the service when nobody owns its name.
enum class AutoStart { allowed, forbidden };

// Whether the service may have the user authenticate (a password dialog of the session's
// polkit agent) before it decides a change. A call that allows it waits for the user, without
// a time-out.
enum class Interaction { allowed, forbidden };

class DeviceClient {
  public:
    // Connects to the system bus (no address) or to the bus at `address`. A failure carries
    // ExitStatus::unreachable and the reason.
    static std::variant<DeviceClient, Failure> connect(const std::optional<std::string> &address);

    // Properties.Get("com.kavri.KESa.Device", property) on the service's object.
    Reply get(const char *property, AutoStart auto_start = AutoStart::allowed);
    // Properties.Set("com.kavri.KESa.Device", property, value); `value` may be floating.
    Reply set(const char *property, GVariant *value,
              Interaction interaction = Interaction::forbidden);

    GDBusConnection *connection() const { return connection_.get(); }
    // "the system bus" or "the bus at ADDRESS", for messages.
    const std::string &bus_description() const { return bus_description_; }

  private:
    DeviceClient(kesa::ObjectOwner<GDBusConnection> connection, std::string bus_description)
        : connection_(std::move(connection)), bus_description_(std::move(bus_description)) {}

    Reply call(const char *method, GVariant *parameters, const GVariantType *reply_type,
               AutoStart auto_start, Interaction interaction);

    kesa::ObjectOwner<GDBusConnection> connection_;
    std::string bus_description_;
};

// Sorts a failed call's error: the bus's errors about delivery (no owner, activation failed,
// no reply, denied, connection lost) make the service unreachable; any other error was sent by
// the service and is shown with its own text.
Failure classify_call_error(const GError *error);

// Sorts an error reply by who sent it: the service's own errors (its refusals, among them its
// AccessDenied for a caller that may not change the transmitter) are refusals whatever their
// name; the bus's are sorted by classify_call_error().
Failure classify_error_reply(GDBusMessage *reply);

} // namespace kesactl
