// A blocking connection to the transmitter service, for programs that ask once and end
// (kesactl): property reads and writes through the standard properties interface, and the
// outcome of each call sorted by whose fault it was (the Transmitter sorts its calls the same
// way).
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "failure.h"
#include "glib_owners.h"
#include "interaction.h"
#include "property_calls.h"

namespace kesaclient {

using kesa::VariantOwner;

// The outcome of one call: a value (for Get, the property's value itself) or a failure.
struct Reply {
    VariantOwner value;
    std::optional<Failure> failure;

    bool ok() const { return !failure.has_value(); }
};

class DeviceClient {
  public:
    // Connects to the system bus (no address) or to the bus at `address`. A failure is
    // FailureKind::unreachable with the reason.
    static std::variant<DeviceClient, Failure> connect(const std::optional<std::string> &address);

    // Properties.Get("com.kavri.KESa.Device", property) on the service's object.
    Reply get(const char *property, AutoStart auto_start = AutoStart::allowed);
    // Properties.Set("com.kavri.KESa.Device", property, value); `value` may be floating. A call
    // that allows interaction waits for the user without a time-out.
    Reply set(const char *property, GVariant *value,
              Interaction interaction = Interaction::forbidden);

    GDBusConnection *connection() const { return connection_.get(); }
    // "the system bus" or "the bus at ADDRESS", for messages.
    const std::string &bus_description() const { return bus_description_; }

  private:
    DeviceClient(kesa::ObjectOwner<GDBusConnection> connection, std::string bus_description)
        : connection_(std::move(connection)), bus_description_(std::move(bus_description)) {}

    Reply call(GDBusMessage *message, const GVariantType *reply_type, int timeout_ms);

    kesa::ObjectOwner<GDBusConnection> connection_;
    std::string bus_description_;
};

} // namespace kesaclient
