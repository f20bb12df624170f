/*
 * Keeps a list of interface exports that outlives any one connection: connect() opens a connection
 * and registers every stored export, disconnect() unregisters them and closes it, and
 * export_interface() registers at once only while connected. Incoming calls reach the stored
 * MethodHandler through on_method_call, which turns exceptions into D-Bus errors. Name ownership
 * and signals go through the same connection, and emit_signal() waits for a bus round trip so the
 * signal has been routed when it returns.
 */
#include "base/bus_peer.h"

#include "base/bus_call.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace sim {

// Each Export lives behind a unique_ptr so the address of its handler, given to GDBus as user
// data, stays the same when exports_ grows. registration is 0 while the export is not registered.
struct BusPeer::Export {
    std::string object_path;
    kesa::NodeInfoOwner node;
    MethodHandler handler;
    guint registration = 0;
};

namespace {

// user_data is the handler address passed in register_export. An exception from the handler is
// printed and answered with org.freedesktop.DBus.Error.Failed carrying its message, so the caller
// gets a reply instead of waiting for its timeout.
void on_method_call(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                    const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation,
                    gpointer user_data) {
    const auto &handler = *static_cast<const BusPeer::MethodHandler *>(user_data);
    try {
        handler(method, parameters, invocation);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "sim: answering %s failed: %s\n", method, failure.what());
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                   failure.what());
    }
}

// Only method calls are dispatched; the get and set property slots are null.
constexpr GDBusInterfaceVTable kMethodTable = {on_method_call, nullptr, nullptr, {}};

} // namespace

BusPeer::BusPeer(std::string bus_address) : address_(std::move(bus_address)) {}

BusPeer::~BusPeer() {
    disconnect();
}

// The XML is parsed before anything is stored, and only its first interface is used. While
// connected, a failed registration throws and the export is not kept, so a later connect() will
// not try it.
void BusPeer::export_interface(const std::string &object_path, const std::string &node_xml,
                               MethodHandler handler) {
    GError *raw_error = nullptr;
    kesa::NodeInfoOwner node(g_dbus_node_info_new_for_xml(node_xml.c_str(), &raw_error));
    const kesa::ErrorOwner error(raw_error);
    if (!node || node->interfaces == nullptr || node->interfaces[0] == nullptr) {
        throw std::invalid_argument("bad interface XML for " + object_path + ": " +
                                    (error ? error->message : "no interface"));
    }
    auto item = std::make_unique<Export>();
    item->object_path = object_path;
    item->node = std::move(node);
    item->handler = std::move(handler);
    if (connected() && !register_export(*item)) {
        throw std::runtime_error("cannot export " + object_path);
    }
    exports_.push_back(std::move(item));
}

// The handler is passed by address with no destroy notify because the Export owns it; the
// destructor's disconnect() unregisters every object before exports_ is destroyed. An id of 0
// means GDBus refused the registration.
bool BusPeer::register_export(Export &item) {
    GError *raw_error = nullptr;
    item.registration = g_dbus_connection_register_object(
        connection_.get(), item.object_path.c_str(), item.node->interfaces[0], &kMethodTable,
        &item.handler, nullptr, &raw_error);
    const kesa::ErrorOwner error(raw_error);
    if (item.registration == 0) {
        std::fprintf(stderr, "sim: cannot export %s: %s\n", item.object_path.c_str(),
                     kesa::error_text(error.get()).c_str());
        return false;
    }
    return true;
}

// open_bus_connection reports failure by throwing; here it is printed and turned into false.
bool BusPeer::connect() {
    if (connected()) {
        return true;
    }
    try {
        connection_ = open_bus_connection(address_);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "sim: %s\n", failure.what());
        return false;
    }
    // A failed registration undoes the whole connect: disconnect() unregisters the exports
    // registered so far and closes the connection, so connected() is false again.
    for (const auto &item : exports_) {
        if (!register_export(*item)) {
            disconnect();
            return false;
        }
    }
    return true;
}

void BusPeer::disconnect() {
    if (!connected()) {
        return;
    }
    // Ids are reset to 0 so the next connect() registers every export afresh.
    for (const auto &item : exports_) {
        if (item->registration != 0) {
            g_dbus_connection_unregister_object(connection_.get(), item->registration);
            item->registration = 0;
        }
    }
    GError *raw_error = nullptr;
    // Closing fails with G_IO_ERROR_CLOSED when the connection is already closed, for example
    // after the bus went away; only other errors are printed. Either way connection_ is dropped
    // afterwards.
    if (!g_dbus_connection_close_sync(connection_.get(), nullptr, &raw_error)) {
        const kesa::ErrorOwner error(raw_error);
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CLOSED)) {
            std::fprintf(stderr, "sim: closing a bus connection failed: %s\n",
                         kesa::error_text(error.get()).c_str());
        }
    }
    connection_.reset();
}

// Both name calls refuse while disconnected; otherwise request_bus_name and release_bus_name give
// the answer and print any refusal themselves.
bool BusPeer::own_name(const std::string &name) {
    if (!connected()) {
        std::fprintf(stderr, "sim: cannot own %s: not connected\n", name.c_str());
        return false;
    }
    return request_bus_name(connection_.get(), name);
}

bool BusPeer::release_name(const std::string &name) {
    if (!connected()) {
        std::fprintf(stderr, "sim: cannot release %s: not connected\n", name.c_str());
        return false;
    }
    return release_bus_name(connection_.get(), name);
}

bool BusPeer::emit_signal(const std::string &object_path, const std::string &interface,
                          const std::string &member, GVariant *arguments) {
    // arguments is adopted before the connected check, so it is consumed on every path, including
    // the early returns.
    const kesa::VariantOwner owned_arguments = kesa::adopt_variant(arguments);
    if (!connected()) {
        std::fprintf(stderr, "sim: cannot emit %s: not connected\n", member.c_str());
        return false;
    }
    GError *raw_error = nullptr;
    if (!g_dbus_connection_emit_signal(connection_.get(), nullptr, object_path.c_str(),
                                       interface.c_str(), member.c_str(), owned_arguments.get(),
                                       &raw_error)) {
        const kesa::ErrorOwner error(raw_error);
        std::fprintf(stderr, "sim: cannot emit %s: %s\n", member.c_str(),
                     kesa::error_text(error.get()).c_str());
        return false;
    }
    /* The bus daemon routes a connection's messages in order: once it has answered a call
     * sent after the signal, the signal sits in every receiver's queue ahead of anything that
     * another connection of the test sends from now on. */
    const CallReply barrier = bus_round_trip(connection_.get());
    if (!barrier.ok()) {
        std::fprintf(stderr, "sim: no answer from the bus after %s: %s\n", member.c_str(),
                     barrier.error.c_str());
        return false;
    }
    return true;
}

} // namespace sim
