/*
 * Sends Properties.Get and Set to the transmitter service and sorts every unsuccessful call into
 * refused or unreachable. call builds each method call by hand and sends it with
 * send_message_with_reply_sync, so an error reply arrives as a message with a sender that can be
 * inspected. classify_error_reply sorts by that sender, and falls back to classify_call_error,
 * which sorts by the error's D-Bus name.
 */
#include "device_client.h"

#include <array>
#include <string_view>

#include "kesa_names.h"

namespace kesactl {

namespace {

// 25 seconds: the limit for calls that may not ask the user to authenticate.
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

// Every activation failure of the bus carries this prefix, such as
// org.freedesktop.DBus.Error.Spawn.ChildExited, and counts as a delivery error.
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
    // The error is const, so the prefix is stripped from a copy, which ErrorOwner frees.
    kesa::ErrorOwner copy(g_error_copy(error));
    g_dbus_error_strip_remote_error(copy.get());
    return copy->message;
}

} // namespace

Failure classify_call_error(const GError *error) {
    kesa::StringOwner remote_name(g_dbus_error_get_remote_error(error));
    // An error with no D-Bus name came from GDBus on this side, such as a closed connection or a
    // local time-out, so the call never reached the service.
    if (remote_name == nullptr || is_delivery_error(remote_name.get())) {
        return {ExitStatus::unreachable, message_without_prefix(error)};
    }
    return {ExitStatus::refused, message_without_prefix(error)};
}

Failure classify_error_reply(GDBusMessage *reply) {
    kesa::ErrorSlot error;
    g_dbus_message_to_gerror(reply, error.out());
    const char *sender = g_dbus_message_get_sender(reply);
    // A named sender other than the bus driver is the service itself. Even its
    // org.freedesktop.DBus.Error.AccessDenied is therefore a refusal, while the same name from the
    // bus driver counts as unreachable.
    if (sender != nullptr && std::string_view(sender) != kBusDriverName) {
        return {ExitStatus::refused, message_without_prefix(error.get())};
    }
    return classify_call_error(error.get());
}

std::variant<DeviceClient, Failure>
DeviceClient::connect(const std::optional<std::string> &address) {
    kesa::ErrorSlot error;
    GDBusConnection *connection = nullptr;
    std::string description;
    if (address) {
        description = "the bus at " + *address;
        // The message-bus flag makes GDBus say Hello and obtain a unique name, as on the system
        // bus.
        connection = g_dbus_connection_new_for_address_sync(
            address->c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out());
    } else {
        description = "the system bus";
        connection = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out());
    }
    if (connection == nullptr) {
        return Failure{ExitStatus::unreachable,
                       "cannot connect to " + description + ": " + error->message};
    }
    /* A bus that goes away fails the call in progress, which is reported; it does not end
     * the process with a signal. */
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return DeviceClient(kesa::ObjectOwner<GDBusConnection>(connection), std::move(description));
}

Reply DeviceClient::call(const char *method, GVariant *parameters, const GVariantType *reply_type,
                         AutoStart auto_start, Interaction interaction) {
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_message_new_method_call(
        KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, method));
    // set_body takes ownership of a floating parameters variant, so get and set can pass
    // g_variant_new results straight in.
    g_dbus_message_set_body(message.get(), parameters);
    int flags = G_DBUS_MESSAGE_FLAGS_NONE;
    if (auto_start == AutoStart::forbidden) {
        flags |= G_DBUS_MESSAGE_FLAGS_NO_AUTO_START;
    }
    if (interaction == Interaction::allowed) {
        flags |= G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION;
    }
    g_dbus_message_set_flags(message.get(), static_cast<GDBusMessageFlags>(flags));
    /* The user may take as long as they need to authenticate. */
    const int timeout = interaction == Interaction::allowed ? G_MAXINT : kCallTimeoutMs;
    kesa::ErrorSlot error;
    kesa::ObjectOwner<GDBusMessage> answer(g_dbus_connection_send_message_with_reply_sync(
        connection_.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout, nullptr, nullptr,
        error.out()));
    Reply reply;
    // No reply message at all: sending failed or timed out locally, and the GError says why.
    if (!answer) {
        reply.failure = classify_call_error(error.get());
        return reply;
    }
    if (g_dbus_message_get_message_type(answer.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        reply.failure = classify_error_reply(answer.get());
        return reply;
    }
    GVariant *body = g_dbus_message_get_body(answer.get());
    // Set passes a null reply_type, so any body is accepted; Get requires "(v)".
    if (reply_type != nullptr && (body == nullptr || !g_variant_is_of_type(body, reply_type))) {
        /* As GDBus itself reports a reply of another type: a failure of the call. */
        reply.failure = Failure{ExitStatus::unreachable,
                                std::string("Method '") + method + "' returned type '" +
                                    (body != nullptr ? g_variant_get_type_string(body) : "()") +
                                    "', but expected '" +
                                    std::string(g_variant_type_peek_string(reply_type),
                                                g_variant_type_get_string_length(reply_type)) +
                                    "'"};
        return reply;
    }
    // body is borrowed from the message, so it gets its own reference. A reply with no body
    // becomes an owned empty tuple, so value is never null on success.
    reply.value.reset(body != nullptr ? g_variant_ref(body)
                                      : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    return reply;
}

Reply DeviceClient::get(const char *property, AutoStart auto_start) {
    Reply reply = call("Get", g_variant_new("(ss)", KESA_DEVICE_INTERFACE, property),
                       G_VARIANT_TYPE("(v)"), auto_start, Interaction::forbidden);
    if (reply.ok()) {
        GVariant *inner = nullptr;
        // The "v" format yields a new reference to the inner value, which replaces the (v) tuple
        // in value.
        g_variant_get(reply.value.get(), "(v)", &inner);
        reply.value.reset(inner);
    }
    return reply;
}

Reply DeviceClient::set(const char *property, GVariant *value, Interaction interaction) {
    // Set asks for no reply type and always allows auto-start, so a write can start a service that
    // is not running.
    return call("Set", g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property, value), nullptr,
                AutoStart::allowed, interaction);
}

} // namespace kesactl
