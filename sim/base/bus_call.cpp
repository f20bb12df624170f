/*
 * Makes D-Bus calls look synchronous. call_and_wait starts an asynchronous call and waits with
 * wait_until until on_call_finished marks a shared PendingCall done, with the reply or the error
 * turned into a CallReply. The bus daemon helpers go through call_bus_daemon with a five-second
 * limit: a round trip via GetId, finding a name owner's process, and requesting and releasing
 * names. open_bus_connection opens its own authenticated message-bus connection and throws when it
 * cannot.
 */
#include "base/bus_call.h"

#include "base/wait_until.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace sim {
namespace {

constexpr const char *kBusDaemonName = "org.freedesktop.DBus";
constexpr const char *kBusDaemonPath = "/org/freedesktop/DBus";
constexpr const char *kBusDaemonInterface = "org.freedesktop.DBus";

// Shared between the waiting caller and the reply callback, which may run after the caller
// gave up waiting.
struct PendingCall {
    // Only the callback sets done; reply is complete once done is true.
    bool done = false;
    CallReply reply;
};

CallReply reply_from_error(GError *error) {
    CallReply reply;
    // A null error still gives a failed reply with the text "no reply", so the caller always gets
    // some error text.
    if (error == nullptr) {
        reply.error = "no reply";
        return reply;
    }
    // For an error sent by the remote side, the D-Bus error name goes into error_name and is
    // stripped from the message, so error keeps only the human-readable text.
    if (g_dbus_error_is_remote_error(error)) {
        const kesa::StringOwner name(g_dbus_error_get_remote_error(error));
        reply.error_name = name ? name.get() : "";
        g_dbus_error_strip_remote_error(error);
    }
    reply.error = error->message;
    return reply;
}

void on_call_finished(GObject *source, GAsyncResult *result, gpointer user_data) {
    // Takes back the heap copy of the shared_ptr that call_and_wait released, so the PendingCall
    // lives until this runs even if the caller has stopped waiting. Deleting the copy here drops
    // that reference.
    const std::unique_ptr<std::shared_ptr<PendingCall>> pending(
        static_cast<std::shared_ptr<PendingCall> *>(user_data));
    GError *raw_error = nullptr;
    kesa::VariantOwner value(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    const kesa::ErrorOwner error(raw_error);
    if (value) {
        (*pending)->reply.value = std::move(value);
    } else {
        (*pending)->reply = reply_from_error(error.get());
    }
    (*pending)->done = true;
}

CallReply call_bus_daemon(GDBusConnection *connection, const char *method, GVariant *parameters,
                          const char *reply_type) {
    return call_and_wait(connection, {kBusDaemonName, kBusDaemonPath, kBusDaemonInterface, method},
                         parameters, G_VARIANT_TYPE(reply_type), std::chrono::seconds(5));
}

} // namespace

CallReply bus_round_trip(GDBusConnection *connection) {
    // GetId needs no arguments, so a successful answer only shows that a full round trip through
    // the daemon works.
    return call_bus_daemon(connection, "GetId", nullptr, "(s)");
}

kesa::ObjectOwner<GDBusConnection> open_bus_connection(const std::string &address) {
    GError *raw_error = nullptr;
    kesa::ObjectOwner<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw_error));
    const kesa::ErrorOwner error(raw_error);
    if (!connection) {
        throw std::runtime_error("cannot connect to the bus at " + address + ": " +
                                 kesa::error_text(error.get()));
    }
    return connection;
}

CallReply call_and_wait(GDBusConnection *connection, const CallTarget &target, GVariant *parameters,
                        const GVariantType *reply_type, std::chrono::milliseconds timeout) {
    auto pending = std::make_shared<PendingCall>();
    // The callback's user data is a heap copy of the shared_ptr, released to the callback, so the
    // caller and the callback can finish in either order.
    auto callback_state = std::make_unique<std::shared_ptr<PendingCall>>(pending);
    g_dbus_connection_call(connection, target.destination, target.object_path, target.interface,
                           target.method, parameters, reply_type, target.flags,
                           static_cast<int>(timeout.count()), nullptr, on_call_finished,
                           callback_state.release());
    // The call's own timeout ends it; the margin only guards against a reply never delivered.
    if (!wait_until([&] { return pending->done; }, timeout + std::chrono::seconds(2))) {
        // If the wait gives up, the callback may still arrive later; it writes only into the
        // PendingCall it holds.
        CallReply reply;
        reply.error = std::string("no reply to ") + target.method + " within " +
                      std::to_string(timeout.count()) + " ms";
        return reply;
    }
    // The callback has already run, so nothing touches reply any more and it can be moved out.
    return std::move(pending->reply);
}

std::optional<pid_t> name_owner_pid(GDBusConnection *connection, const std::string &name) {
    // NameHasOwner is asked first, so an unowned name gives nullopt without an error line.
    const CallReply owned =
        call_bus_daemon(connection, "NameHasOwner", g_variant_new("(s)", name.c_str()), "(b)");
    if (!owned.ok()) {
        std::fprintf(stderr, "sim: cannot ask the bus who owns %s: %s\n", name.c_str(),
                     owned.error.c_str());
        return std::nullopt;
    }
    gboolean has_owner = FALSE;
    g_variant_get(owned.value.get(), "(b)", &has_owner);
    if (!has_owner) {
        return std::nullopt;
    }
    // If the owner goes away between the two calls, this call fails and is reported.
    const CallReply pid = call_bus_daemon(connection, "GetConnectionUnixProcessID",
                                          g_variant_new("(s)", name.c_str()), "(u)");
    if (!pid.ok()) {
        std::fprintf(stderr, "sim: cannot ask the bus for the process of %s: %s\n", name.c_str(),
                     pid.error.c_str());
        return std::nullopt;
    }
    guint32 value = 0;
    g_variant_get(pid.value.get(), "(u)", &value);
    // The bus's unsigned 32-bit process id is cast to pid_t.
    return static_cast<pid_t>(value);
}

bool request_bus_name(GDBusConnection *connection, const std::string &name) {
    // These are the values D-Bus defines for RequestName's do-not-queue flag and its primary-owner
    // answer.
    constexpr guint32 do_not_queue = 4;
    constexpr guint32 primary_owner = 1;
    const CallReply reply = call_bus_daemon(
        connection, "RequestName", g_variant_new("(su)", name.c_str(), do_not_queue), "(u)");
    if (!reply.ok()) {
        std::fprintf(stderr, "sim: cannot own %s: %s\n", name.c_str(), reply.error.c_str());
        return false;
    }
    guint32 result = 0;
    g_variant_get(reply.value.get(), "(u)", &result);
    // Any other answer, an existing owner included, gives false, with the number on standard
    // error.
    if (result != primary_owner) {
        std::fprintf(stderr, "sim: cannot own %s: the bus answered %u\n", name.c_str(), result);
        return false;
    }
    return true;
}

bool release_bus_name(GDBusConnection *connection, const std::string &name) {
    constexpr guint32 released = 1;
    const CallReply reply =
        call_bus_daemon(connection, "ReleaseName", g_variant_new("(s)", name.c_str()), "(u)");
    if (!reply.ok()) {
        std::fprintf(stderr, "sim: cannot release %s: %s\n", name.c_str(), reply.error.c_str());
        return false;
    }
    guint32 result = 0;
    g_variant_get(reply.value.get(), "(u)", &result);
    // Only the released answer counts; any other answer gives false without a message.
    return result == released;
}

} // namespace sim
