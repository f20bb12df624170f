/*
 * Records the daemon's signals and the replies to asynchronous Set calls into one event list, and
 * wraps Get, Set and GetAll on the daemon's property interface. The list is held by shared_ptr,
 * while each signal subscription and each pending Set holds only a weak_ptr to it, so a callback
 * that fires after the recorder is gone finds the lock empty and drops the event. The constructor
 * connects its own BusPeer, subscribes, then makes a bus round trip so no signal sent afterwards
 * is missed. Events are appended only while the default main context is dispatched, for instance
 * inside wait_for_events() or call_and_wait().
 */
#include "base/bus_recorder.h"

#include "base/wait_until.h"

#include <stdexcept>

namespace sim {
namespace {

using EventLog = std::vector<BusEvent>;

constexpr const char *kChangedSignal = "Changed";
constexpr const char *kErrorSignal = "Error";
constexpr const char *kInfoSignal = "info";

// The arguments of a signal as strings; arrays of strings contribute each element.
std::vector<std::string> string_arguments(GVariant *parameters) {
    std::vector<std::string> result;
    GVariantIter iter;
    g_variant_iter_init(&iter, parameters);
    // Each child is a new reference held by the owner below. For arguments ("on", ["a", "b"],
    // true) the result is {"on", "a", "b", "true"}: types other than strings and string arrays are
    // printed in GVariant text form.
    while (GVariant *raw_child = g_variant_iter_next_value(&iter)) {
        const kesa::VariantOwner child(raw_child);
        if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING)) {
            result.emplace_back(g_variant_get_string(child.get(), nullptr));
        } else if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize count = 0;
            // The array from g_variant_get_strv points into child's data, so its elements are
            // copied into result here while child is still alive.
            const std::unique_ptr<const gchar *, kesa::StringFree> strings(
                g_variant_get_strv(child.get(), &count));
            result.insert(result.end(), strings.get(), strings.get() + count);
        } else {
            const kesa::StringOwner printed(g_variant_print(child.get(), TRUE));
            result.emplace_back(printed.get());
        }
    }
    return result;
}

void on_signal(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *member,
               GVariant *parameters, gpointer user_data) {
    // user_data is the weak_ptr made in subscribe(); once the recorder has released its list,
    // lock() returns null and the signal is ignored.
    const auto log = static_cast<std::weak_ptr<EventLog> *>(user_data)->lock();
    if (log) {
        log->push_back({BusEvent::Kind::Signal, member, string_arguments(parameters)});
    }
}

// Destroy notify for a subscription: takes the weak_ptr made in subscribe() back into a unique_ptr
// so it is deleted when the subscription is removed.
void free_log_reference(gpointer user_data) {
    const std::unique_ptr<std::weak_ptr<EventLog>> reference(
        static_cast<std::weak_ptr<EventLog> *>(user_data));
}

// What a recorded Set needs once its reply arrives, possibly after the recorder has gone.
struct RecordedSet {
    std::weak_ptr<EventLog> log;
    std::string property;
};

// pending takes back the RecordedSet released in set_async_recorded(), so it is freed on every
// return. The call is finished before the log check so its reply or error is released even when
// nobody records it.
void on_set_reply(GObject *source, GAsyncResult *result, gpointer user_data) {
    const std::unique_ptr<RecordedSet> pending(static_cast<RecordedSet *>(user_data));
    GError *raw_error = nullptr;
    const kesa::VariantOwner reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    const kesa::ErrorOwner error(raw_error);
    const auto log = pending->log.lock();
    if (!log) {
        return;
    }
    if (reply) {
        log->push_back({BusEvent::Kind::ReplyOk, pending->property, {}});
        return;
    }
    // Example: a remote error reading "GDBus.Error:org.freedesktop.DBus.Error.Failed: Unknown
    // state" is recorded as "Unknown state"; local errors such as a timeout keep their text.
    if (g_dbus_error_is_remote_error(error.get())) {
        g_dbus_error_strip_remote_error(error.get());
    }
    log->push_back(
        {BusEvent::Kind::ReplyError, pending->property, {kesa::error_text(error.get())}});
}

// The "v" slot boxes value inside the tuple, so a floating value is consumed here; the returned
// tuple is itself floating and is consumed by the call it is passed to.
GVariant *set_arguments(const std::string &property, GVariant *value) {
    return g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property.c_str(), value);
}

} // namespace

// Arguments are joined with ", " only between elements, so empty args give "()" for a signal. The
// final return is reached only for a value outside the three kinds.
std::string BusEvent::describe() const {
    std::string joined;
    for (const auto &argument : args) {
        joined += (joined.empty() ? "" : ", ") + argument;
    }
    switch (kind) {
    case Kind::Signal:
        return "signal " + member + "(" + joined + ")";
    case Kind::ReplyOk:
        return "reply Set " + member + ": ok";
    case Kind::ReplyError:
        return "reply Set " + member + ": error " + joined;
    }
    return "unknown event";
}

std::ostream &operator<<(std::ostream &out, const BusEvent &event) {
    return out << event.describe();
}

// events_ is declared, and so built, before peer_; the subscriptions come only after connect()
// succeeded, because subscribe() needs peer_.connection().
BusRecorder::BusRecorder(const std::string &bus_address, std::string service_name)
    : service_name_(std::move(service_name)), events_(std::make_shared<EventLog>()),
      peer_(bus_address) {
    if (!peer_.connect()) {
        throw std::runtime_error("the recorder cannot connect to the bus at " + bus_address);
    }
    subscribe(KESA_DEVICE_INTERFACE, kChangedSignal);
    subscribe(KESA_DEVICE_INTERFACE, kErrorSignal);
    subscribe(KESA_POLICY_INTERFACE, kInfoSignal);
    confirm_subscriptions();
}

// The body runs before peer_ is destroyed, so the connection is still valid here; each removed
// subscription leads to free_log_reference for its weak_ptr.
BusRecorder::~BusRecorder() {
    for (const guint id : subscriptions_) {
        g_dbus_connection_signal_unsubscribe(peer_.connection(), id);
    }
}

// Matching on the sender service_name_ with null object path and argument filters catches the
// member from that name at any path. GDBus takes over the released weak_ptr and frees it through
// free_log_reference.
void BusRecorder::subscribe(const char *interface, const char *member) {
    auto reference = std::make_unique<std::weak_ptr<EventLog>>(events_);
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        peer_.connection(), service_name_.c_str(), interface, member, nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, reference.release(), free_log_reference));
}

// The bus handles a connection's messages in order: once it has answered a call sent after
// the match rules, they are in effect.
void BusRecorder::confirm_subscriptions() {
    const CallReply reply = bus_round_trip(peer_.connection());
    if (!reply.ok()) {
        throw std::runtime_error("the bus did not confirm the recorder's subscriptions: " +
                                 reply.error);
    }
}

// The (v) reply is unboxed: g_variant_get gives a new reference to the inner value and reset()
// takes it over, dropping the tuple. Example: a reply (<'idle'>) leaves value holding 'idle'.
CallReply BusRecorder::get(const std::string &property, std::chrono::milliseconds timeout) {
    CallReply reply =
        call_and_wait(peer_.connection(),
                      {service_name_.c_str(), KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "Get"},
                      g_variant_new("(ss)", KESA_DEVICE_INTERFACE, property.c_str()),
                      G_VARIANT_TYPE("(v)"), timeout);
    if (reply.ok()) {
        GVariant *inner = nullptr;
        g_variant_get(reply.value.get(), "(v)", &inner);
        reply.value.reset(inner);
    }
    return reply;
}

CallReply BusRecorder::set(const std::string &property, GVariant *value,
                           std::chrono::milliseconds timeout) {
    return call_and_wait(
        peer_.connection(),
        {service_name_.c_str(), KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "Set"},
        set_arguments(property, value), nullptr, timeout);
}

// The RecordedSet is released to GDBus as callback data and taken back in on_set_reply; the
// timeout is passed as whole milliseconds.
void BusRecorder::set_async_recorded(const std::string &property, GVariant *value,
                                     std::chrono::milliseconds timeout) {
    auto pending = std::make_unique<RecordedSet>(RecordedSet{events_, property});
    g_dbus_connection_call(peer_.connection(), service_name_.c_str(), KESA_OBJECT_PATH,
                           KESA_PROPERTIES_INTERFACE, "Set", set_arguments(property, value),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()),
                           nullptr, on_set_reply, pending.release());
}

CallReply BusRecorder::get_all(std::chrono::milliseconds timeout) {
    return call_and_wait(
        peer_.connection(),
        {service_name_.c_str(), KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "GetAll"},
        g_variant_new("(s)", KESA_DEVICE_INTERFACE), nullptr, timeout);
}

// count is a total over the list, including events recorded before this call; call clear() first
// to wait for new ones only. Example: with 2 events already recorded, a count of 3 waits for one
// more.
bool BusRecorder::wait_for_events(std::size_t count, std::chrono::milliseconds deadline) {
    return wait_until([this, count] { return events_->size() >= count; }, deadline);
}

} // namespace sim
