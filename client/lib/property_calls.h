// How calls to the service's properties are built and how their failures are sorted: one set
// of rules for the blocking DeviceClient and for the Transmitter on a main loop.
#pragma once

#include <gio/gio.h>

#include <string_view>

#include "failure.h"
#include "glib_owners.h"
#include "interaction.h"

namespace kesaclient {

// Whether a call may have the bus start the service when nobody owns its name.
enum class AutoStart { allowed, forbidden };

// A call of the properties interface ("Get", "Set") on the service's object, with the flags
// that `auto_start` and `interaction` ask for; `parameters` may be floating.
kesa::ObjectOwner<GDBusMessage> property_call(const char *method, GVariant *parameters,
                                              AutoStart auto_start, Interaction interaction);

// How long a call may wait for its answer: without limit when the user may be asked to
// authenticate (they take as long as they need), else 25 seconds.
int call_timeout_ms(Interaction interaction);

// Sorts a failed call's error: the bus's errors about delivery (no owner, activation failed,
// no reply, denied, connection lost) make the service unreachable; any other error was sent by
// the service and is shown with its own text.
Failure classify_call_error(const GError *error);

// Sorts an error reply by who sent it: the service's own errors (its refusals, among them its
// AccessDenied for a caller that may not change the transmitter) are refusals whatever their
// name; the bus's are sorted by classify_call_error().
Failure classify_error_reply(GDBusMessage *reply);

// Whether the bus answered with `error_name` because nobody owns the service's name (and it
// was not to be started, or cannot be): the service is stopped or not installed rather than
// unreachable.
bool is_no_owner_error(std::string_view error_name);

} // namespace kesaclient
