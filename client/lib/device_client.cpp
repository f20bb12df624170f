/*
 * Implements the blocking DeviceClient. connect opens the system bus or the bus at a given
 * address. get and set build Properties calls through property_call and send them through the
 * private call, which waits for the answer and sorts it into a Reply. call classifies a missing
 * answer or an error reply with the same helpers as the non-blocking path, and treats a body of
 * the wrong type as unreachable. get also unwraps the "(v)" tuple, so its Reply holds the
 * property's value itself.
 */
#include "device_client.h"

#include "kesa_names.h"

namespace kesaclient {

std::variant<DeviceClient, Failure>
DeviceClient::connect(const std::optional<std::string> &address) {
    kesa::ErrorSlot error;
    GDBusConnection *connection = nullptr;
    std::string description;
    if (address) {
        description = "the bus at " + *address;
        // For an explicit address, these flags make GIO authenticate as a client and register with
        // a message bus, as a bus connection requires.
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
        // The ErrorSlot is set whenever the connection is null, so error->message is available
        // here.
        return Failure{FailureKind::unreachable,
                       "cannot connect to " + description + ": " + error->message};
    }
    /* A bus that goes away fails the call in progress, which is reported; it does not end
     * the process with a signal. */
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return DeviceClient(kesa::ObjectOwner<GDBusConnection>(connection), std::move(description));
}

Reply DeviceClient::call(GDBusMessage *message, const GVariantType *reply_type, int timeout_ms) {
    kesa::ErrorSlot error;
    kesa::ObjectOwner<GDBusMessage> answer(g_dbus_connection_send_message_with_reply_sync(
        connection_.get(), message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout_ms, nullptr, nullptr,
        error.out()));
    Reply reply;
    // No answer means the call got no reply at all, for example after a time-out or a closed
    // connection; classify_call_error sorts the GError.
    if (!answer) {
        reply.failure = classify_call_error(error.get());
        return reply;
    }
    if (g_dbus_message_get_message_type(answer.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        reply.failure = classify_error_reply(answer.get());
        return reply;
    }
    GVariant *body = g_dbus_message_get_body(answer.get());
    // A null reply_type skips this check, as set does. A mismatch yields e.g. "Method 'Get'
    // returned type '(s)', but expected '(v)'".
    if (reply_type != nullptr && (body == nullptr || !g_variant_is_of_type(body, reply_type))) {
        /* As GDBus itself reports a reply of another type: a failure of the call. */
        reply.failure = Failure{
            FailureKind::unreachable,
            std::string("Method '") + g_dbus_message_get_member(message) + "' returned type '" +
                (body != nullptr ? g_variant_get_type_string(body) : "()") + "', but expected '" +
                std::string(g_variant_type_peek_string(reply_type),
                            g_variant_type_get_string_length(reply_type)) +
                "'"};
        return reply;
    }
    reply.value.reset(body != nullptr ? g_variant_ref(body)
                                      : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    return reply;
}

Reply DeviceClient::get(const char *property, AutoStart auto_start) {
    kesa::ObjectOwner<GDBusMessage> message =
        property_call("Get", g_variant_new("(ss)", KESA_DEVICE_INTERFACE, property), auto_start,
                      Interaction::forbidden);
    Reply reply =
        call(message.get(), G_VARIANT_TYPE("(v)"), call_timeout_ms(Interaction::forbidden));
    if (reply.ok()) {
        GVariant *inner = nullptr;
        // The "(v)" format hands back a new reference to the inner value; reset takes it over and
        // drops the outer tuple.
        g_variant_get(reply.value.get(), "(v)", &inner);
        reply.value.reset(inner);
    }
    return reply;
}

// set always allows auto-start and passes no reply type, so any successful reply body is accepted.
Reply DeviceClient::set(const char *property, GVariant *value, Interaction interaction) {
    kesa::ObjectOwner<GDBusMessage> message =
        property_call("Set", g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property, value),
                      AutoStart::allowed, interaction);
    return call(message.get(), nullptr, call_timeout_ms(interaction));
}

} // namespace kesaclient
