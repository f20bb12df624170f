/*
 * Sends method calls to the daemon's name on a GDBus connection and reduces each reply to its kind
 * and sender. call_once sends one call and waits for its callback to store the result.
 * stream_calls keeps a fixed number of calls outstanding: each reply's callback tallies it through
 * Stream::count and then sends one more call, until the caller's predicate holds or the deadline
 * passes. The caller and every pending callback share one Stream, which holds the tally, the count
 * of calls outstanding and the stopped flag.
 */
#include "call_stream.h"

#include <memory>
#include <optional>

#include "glib_owners.h"
#include "base/wait_until.h"
#include "kesa_names.h"

namespace lifecycle {

namespace {

// call_once waits two seconds longer than this, so a call that times out comes back as GDBus's
// local error, not as "no reply delivered".
constexpr int kCallTimeoutMs = 20000;
// A reply from the bus daemon counts as a failure even when its kind matches the steady reply.
constexpr const char *kBusDaemonName = "org.freedesktop.DBus";

// Each message gets a fresh body, because probe.arguments builds a new floating tuple on every
// call.
GDBusMessage *new_call(const Probe &probe) {
    GDBusMessage *message = g_dbus_message_new_method_call(KESA_SERVICE_NAME, KESA_OBJECT_PATH,
                                                           probe.interface, probe.method);
    if (probe.arguments != nullptr) {
        g_dbus_message_set_body(message, probe.arguments());
    }
    return message;
}

// No reply at all becomes "local: " plus the error text; an error message becomes its error name;
// any other reply becomes "return". The sender is empty when the reply names none.
ReplyKind kind_of(GDBusConnection *connection, GAsyncResult *result) {
    GError *raw_error = nullptr;
    const kesa::ObjectOwner<GDBusMessage> reply(
        g_dbus_connection_send_message_with_reply_finish(connection, result, &raw_error));
    const kesa::ErrorOwner error(raw_error);
    if (!reply) {
        return {"local: " + kesa::error_text(error.get()), ""};
    }
    const char *sender = g_dbus_message_get_sender(reply.get());
    const std::string from = sender != nullptr ? sender : "";
    if (g_dbus_message_get_message_type(reply.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        const char *name = g_dbus_message_get_error_name(reply.get());
        return {name != nullptr ? name : "(unnamed error)", from};
    }
    return {"return", from};
}

// Shared by the sender and the reply callbacks, which may run after the sender stopped waiting.
struct Stream {
    GDBusConnection *connection;
    std::vector<Probe> probes;
    std::function<bool(const StreamTally &)> enough;
    StreamTally tally;
    // Calls sent whose callback has not run yet; stream_calls waits for this to reach zero before
    // it returns.
    std::size_t outstanding = 0;
    // Once set, replies are still counted but none of them sends a new call.
    bool stopped = false;

    void send_next(const std::shared_ptr<Stream> &self);
    void count(const Probe &probe, const ReplyKind &reply);
};

// Handed to each call as its user data. It keeps the Stream alive until that reply arrives, even
// after stream_calls has returned; probe indexes the probe that was sent.
struct PendingReply {
    std::shared_ptr<Stream> stream;
    std::size_t probe;
};

void on_reply(GObject *source, GAsyncResult *result, gpointer data) {
    // The callback takes ownership, so the PendingReply is freed when the callback returns.
    const std::unique_ptr<PendingReply> pending(static_cast<PendingReply *>(data));
    Stream &stream = *pending->stream;
    --stream.outstanding;
    stream.count(stream.probes[pending->probe], kind_of(G_DBUS_CONNECTION(source), result));
    // enough is asked only until it first holds; from then on stopped stays set.
    if (!stream.stopped && stream.enough(stream.tally)) {
        stream.stopped = true;
    }
    if (!stream.stopped) {
        // Each reply sends exactly one replacement, so the number in flight stays the same until
        // the stream stops.
        stream.send_next(pending->stream);
    }
}

void Stream::send_next(const std::shared_ptr<Stream> &self) {
    // Probes are used in turn by the count sent so far: with two probes, calls 0, 1, 2, 3 use
    // probes 0, 1, 0, 1.
    const std::size_t probe = tally.sent % probes.size();
    const kesa::ObjectOwner<GDBusMessage> message(new_call(probes[probe]));
    ++tally.sent;
    ++outstanding;
    g_dbus_connection_send_message_with_reply(
        connection, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr,
        on_reply, std::make_unique<PendingReply>(PendingReply{self, probe}).release());
}

void Stream::count(const Probe &probe, const ReplyKind &reply) {
    // answered_by is searched in order, so instances keep the order in which they first answered.
    // Any other outcome is keyed by method and kind, plus the sender when there is one.
    if (reply.kind == probe.steady_reply && !reply.sender.empty() &&
        reply.sender != kBusDaemonName) {
        for (auto &[instance, replies] : tally.answered_by) {
            if (instance == reply.sender) {
                ++replies;
                return;
            }
        }
        tally.answered_by.emplace_back(reply.sender, 1);
        return;
    }
    const std::string what =
        reply.sender.empty() ? reply.kind : reply.kind + " from " + reply.sender;
    ++tally.failures[std::string(probe.method) + ": " + what];
}

} // namespace

ReplyKind call_once(GDBusConnection *connection, const Probe &probe) {
    const kesa::ObjectOwner<GDBusMessage> message(new_call(probe));
    // The result sits in a shared optional, so the callback can still write it safely after the
    // wait has given up.
    auto reply = std::make_shared<std::optional<ReplyKind>>();
    struct Waiter {
        std::shared_ptr<std::optional<ReplyKind>> reply;
    };
    g_dbus_connection_send_message_with_reply(
        connection, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            const std::unique_ptr<Waiter> waiter(static_cast<Waiter *>(data));
            *waiter->reply = kind_of(G_DBUS_CONNECTION(source), result);
        },
        std::make_unique<Waiter>(Waiter{reply}).release());
    sim::wait_until([&] { return reply->has_value(); },
                    std::chrono::milliseconds(kCallTimeoutMs + 2000));
    // If no callback ran within the timeout plus two seconds, the local failure "no reply
    // delivered" is returned.
    return reply->value_or(ReplyKind{"local: no reply delivered", ""});
}

std::size_t StreamTally::answered() const {
    std::size_t total = 0;
    for (const auto &[instance, replies] : answered_by) {
        total += replies;
    }
    return total;
}

std::size_t StreamTally::failed() const {
    std::size_t total = 0;
    for (const auto &[what, count] : failures) {
        total += count;
    }
    return total;
}

// One line for the total, then one per instance in first-answer order, then one per failure key in
// the map's sorted order.
std::string StreamTally::summary() const {
    std::string text = std::to_string(sent) + " calls sent\n";
    for (const auto &[instance, replies] : answered_by) {
        text += "  " + std::to_string(replies) + " answered by " + instance + "\n";
    }
    for (const auto &[what, count] : failures) {
        text += "  " + std::to_string(count) + " failed: " + what + "\n";
    }
    return text;
}

StreamTally stream_calls(GDBusConnection *connection, const std::vector<Probe> &probes,
                         std::size_t in_flight,
                         const std::function<bool(const StreamTally &)> &enough,
                         std::chrono::milliseconds deadline) {
    auto stream = std::make_shared<Stream>(Stream{connection, probes, enough, {}, 0, false});
    // Starts in_flight calls; from then on each reply replaces itself.
    for (std::size_t started = 0; started < in_flight; ++started) {
        stream->send_next(stream);
    }
    sim::wait_until([&] { return stream->stopped; }, deadline);
    // Set here as well, so replies that come in after the deadline send nothing.
    stream->stopped = true;
    sim::wait_until([&] { return stream->outstanding == 0; }, std::chrono::seconds(10));
    if (stream->outstanding > 0) {
        // Calls still unanswered after ten seconds are counted under one key, so answered plus
        // failed still equals sent.
        stream->tally.failures["still unanswered at the end"] += stream->outstanding;
    }
    // The caller gets a copy; callbacks that run later change only the shared Stream.
    return stream->tally;
}

} // namespace lifecycle
