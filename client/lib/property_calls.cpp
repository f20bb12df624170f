/*
 * Builds Get and Set calls of the service's properties and sorts failed calls into "unreachable"
 * or "refused". Error replies are first judged by their sender: only errors that come from the bus
 * driver, or that GDBus raised locally, go through the name check. That check matches a fixed list
 * of delivery errors, plus a prefix that covers every activation (Spawn) error.
 */
#include "property_calls.h"

#include <array>
#include <string>

#include "kesa_names.h"

namespace kesaclient {

namespace {

constexpr int kCallTimeoutMs = 25000;
// The bus daemon, which sends the errors about delivery.
constexpr std::string_view kBusDriverName = "org.freedesktop.DBus";

// Errors of the bus itself (or of GDBus on our side) that mean the call never reached a
// service that could answer it.
constexpr std::array<std::string_view, 11> kDeliveryErrors = {
    "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
    "org.freedesktop.DBus.Error.NoReply",        "org.freedesktop.DBus.Error.Timeout",
    "org.freedesktop.DBus.Error.TimedOut",       "org.freedesktop.DBus.Error.Disconnected",
    "org.freedesktop.DBus.Error.NoServer",       "org.freedesktop.DBus.Error.AccessDenied",
    "org.freedesktop.DBus.Error.LimitsExceeded", "org.freedesktop.DBus.Error.NoMemory",
    "org.freedesktop.DBus.Error.AuthFailed",
};

// Activation failures come under many names with this prefix, so they are matched by the prefix
// instead of being listed one by one.
constexpr std::string_view kSpawnErrorPrefix = "org.freedesktop.DBus.Error.Spawn.";

bool is_delivery_error(std::string_view name) {
    if (name.starts_with(kSpawnErrorPrefix)) {
        return true;
    }
    for (std::string_view candidate : kDeliveryErrors) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// The message as its sender wrote it, without GDBus's "GDBus.Error:NAME: " prefix.
std::string message_without_prefix(const GError *error) {
    // g_dbus_error_strip_remote_error changes the error in place, so a copy is stripped and the
    // caller's const error stays untouched.
    kesa::ErrorOwner copy(g_error_copy(error));
    g_dbus_error_strip_remote_error(copy.get());
    return copy->message;
}

} // namespace

kesa::ObjectOwner<GDBusMessage> property_call(const char *method, GVariant *parameters,
                                              AutoStart auto_start, Interaction interaction) {
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_message_new_method_call(
        KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, method));
    g_dbus_message_set_body(message.get(), parameters);
    // The flags are gathered in an int because OR-ing the enum values yields an int; the result is
    // cast back once, when it is set.
    int flags = G_DBUS_MESSAGE_FLAGS_NONE;
    if (auto_start == AutoStart::forbidden) {
        flags |= G_DBUS_MESSAGE_FLAGS_NO_AUTO_START;
    }
    if (interaction == Interaction::allowed) {
        flags |= G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION;
    }
    g_dbus_message_set_flags(message.get(), static_cast<GDBusMessageFlags>(flags));
    return message;
}

int call_timeout_ms(Interaction interaction) {
    // G_MAXINT is GDBus's value for a call without timeout.
    return interaction == Interaction::allowed ? G_MAXINT : kCallTimeoutMs;
}

Failure classify_call_error(const GError *error) {
    kesa::StringOwner remote_name(g_dbus_error_get_remote_error(error));
    // No remote name means the error was not carried in a D-Bus error reply, so no service
    // produced it; it counts as unreachable, the same as the listed bus errors.
    if (remote_name == nullptr || is_delivery_error(remote_name.get())) {
        return {FailureKind::unreachable, message_without_prefix(error)};
    }
    return {FailureKind::refused, message_without_prefix(error)};
}

Failure classify_error_reply(GDBusMessage *reply) {
    kesa::ErrorSlot error;
    g_dbus_message_to_gerror(reply, error.out());
    const char *sender = g_dbus_message_get_sender(reply);
    // Any sender other than the bus driver is the service itself, so even a name on the delivery
    // list counts as a refusal. For example, AccessDenied from the service is refused, while
    // AccessDenied from org.freedesktop.DBus is unreachable. A reply without a sender is sorted by
    // its name.
    if (sender != nullptr && std::string_view(sender) != kBusDriverName) {
        return {FailureKind::refused, message_without_prefix(error.get())};
    }
    return classify_call_error(error.get());
}

bool is_no_owner_error(std::string_view error_name) {
    // Only these two names mean that nobody owns the name. NoReply, Spawn failures and the other
    // delivery errors are not counted here.
    return error_name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           error_name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

} // namespace kesaclient
