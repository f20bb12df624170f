/*
 * Sends a D-Bus message without blocking and turns the outcome into a CallAnswer. send_call puts a
 * reference to the cancellable and the callback into a heap-allocated PendingCall and hands
 * ownership of it to GIO as user data. on_reply takes it back into a unique_ptr, so it is freed on
 * every path. Cancelled calls are dropped silently; otherwise the reply message or the GError is
 * classified with the same helpers the blocking client uses.
 */
#include "bus_call.h"

#include <memory>

#include "property_calls.h"

namespace kesaclient {

namespace {

// What the callback of one call needs, handed to GIO and taken back in the callback.
struct PendingCall {
    kesa::ObjectOwner<GCancellable> cancellable;
    std::function<void(CallAnswer)> done;
};

CallAnswer answer_from_reply(GDBusMessage *reply) {
    CallAnswer answer;
    if (g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_ERROR) {
        answer.failure = classify_error_reply(reply);
        const char *name = g_dbus_message_get_error_name(reply);
        answer.error_name = name != nullptr ? name : "";
        return answer;
    }
    GVariant *body = g_dbus_message_get_body(reply);
    // A successful answer always has a body: an empty tuple stands in when the reply carried none.
    answer.body.reset(body != nullptr ? g_variant_ref(body)
                                      : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    return answer;
}

CallAnswer answer_from_error(const GError *error) {
    CallAnswer answer;
    answer.failure = classify_call_error(error);
    // The remote error name is empty when the GError did not come from a D-Bus error reply;
    // StringOwner frees the returned copy.
    kesa::StringOwner remote_name(g_dbus_error_get_remote_error(error));
    answer.error_name = remote_name ? remote_name.get() : "";
    return answer;
}

void on_reply(GObject *source, GAsyncResult *result, gpointer data) {
    // Ownership is taken back first, so the PendingCall is deleted even on the early return below.
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall *>(data));
    kesa::ErrorSlot error;
    kesa::ObjectOwner<GDBusMessage> reply(g_dbus_connection_send_message_with_reply_finish(
        G_DBUS_CONNECTION(source), result, error.out()));
    /* A cancelled call's owner may be gone: nothing of it is touched. */
    if (g_cancellable_is_cancelled(pending->cancellable.get()) ||
        (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))) {
        return;
    }
    pending->done(reply ? answer_from_reply(reply.get()) : answer_from_error(error.get()));
}

} // namespace

void send_call(GDBusConnection *connection, GDBusMessage *message, int timeout_ms,
               GCancellable *cancellable, std::function<void(CallAnswer)> done) {
    // The extra reference keeps the cancellable alive until on_reply checks it, even if the caller
    // has released its own.
    auto pending = std::make_unique<PendingCall>(
        PendingCall{kesa::ObjectOwner<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable))),
                    std::move(done)});
    g_dbus_connection_send_message_with_reply(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                              timeout_ms, nullptr, cancellable, on_reply,
                                              pending.release());
}

kesa::ObjectOwner<GDBusMessage> bus_driver_call(const char *method, GVariant *parameters) {
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method));
    // A null parameters argument sends the call with no body.
    if (parameters != nullptr) {
        g_dbus_message_set_body(message.get(), parameters);
    }
    return message;
}

} // namespace kesaclient
