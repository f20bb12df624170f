/*
 * Records, as short strings, the method calls that one bus connection sends to other connections,
 * by turning a private connection of the test into a bus monitor. The constructor installs the
 * message filter before it asks the bus for monitor status, so every monitored call already meets
 * the filter. on_message runs on the connection's GDBus worker thread and appends to the shared
 * Calls list under its mutex, while calls() copies that list under the same mutex on the test's
 * thread. describe_call turns each message into the string that tests compare.
 */
#include "bus_monitor.h"

#include "base/bus_call.h"

#include <kesa_names.h>

#include <stdexcept>
#include <string_view>

namespace statusmenu_test {

namespace {

// A property read (Get on the properties interface with a body of two strings) becomes "Get NAME"
// from the second string; any other call becomes "INTERFACE.MEMBER", and a call without an
// interface becomes ".MEMBER".
std::string describe_call(GDBusMessage *message) {
    const char *interface = g_dbus_message_get_interface(message);
    const char *member = g_dbus_message_get_member(message);
    GVariant *body = g_dbus_message_get_body(message);
    if (interface != nullptr && std::string_view(interface) == KESA_PROPERTIES_INTERFACE &&
        std::string_view(member) == "Get" && body != nullptr &&
        g_variant_is_of_type(body, G_VARIANT_TYPE("(ss)"))) {
        const char *property = nullptr;
        // &s borrows the strings from the body instead of copying them, so property is read into
        // the returned string at once while the message still holds that body.
        g_variant_get(body, "(&s&s)", nullptr, &property);
        return std::string("Get ") + property;
    }
    return std::string(interface != nullptr ? interface : "") + "." + member;
}

} // namespace

// calls_ is created in the initialiser because its address is the filter's user data; the heap
// object keeps that address fixed for the connection's life.
BusMonitor::BusMonitor(const std::string &address, const std::string &sender)
    : calls_(std::make_unique<Calls>()) {
    connection_ = sim::open_bus_connection(address);
    GError *error = nullptr;
    g_dbus_connection_add_filter(connection_.get(), on_message, calls_.get(), nullptr);
    // Only method calls whose sender is the given unique name match; the rule goes to
    // BecomeMonitor as a one-element string array with flags 0.
    const std::string rule = "type='method_call',sender='" + sender + "'";
    const char *rules[] = {rule.c_str(), nullptr};
    kesa::VariantOwner reply(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", rules, 0u),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
    // owned frees the error when the throw leaves this scope, after error_text has read it.
    if (!reply) {
        kesa::ErrorOwner owned(error);
        throw std::runtime_error("the bus refused a monitor: " + kesa::error_text(error));
    }
}

// connection_ is declared after calls_, so it is released before the Calls that its filter writes
// to.
BusMonitor::~BusMonitor() {
    if (connection_)
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

// Returns a copy, so the caller can compare it while the filter goes on appending.
std::vector<std::string> BusMonitor::calls() const {
    std::lock_guard<std::mutex> guard(calls_->lock);
    return calls_->seen;
}

GDBusMessage *BusMonitor::on_message(GDBusConnection *, GDBusMessage *message, gboolean incoming,
                                     gpointer data) {
    /* Replies and the bus's own signals pass; a monitored call is recorded and consumed, so that
     * the connection never answers it (a monitor that sends anything is disconnected). */
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        return message;
    // Calls to the bus daemon itself are consumed but not recorded; a call without a destination
    // is recorded.
    const char *destination = g_dbus_message_get_destination(message);
    if (destination == nullptr || std::string_view(destination) != "org.freedesktop.DBus") {
        auto *calls = static_cast<Calls *>(data);
        std::lock_guard<std::mutex> guard(calls->lock);
        calls->seen.push_back(describe_call(message));
    }
    g_object_unref(message);
    return nullptr;
}

} // namespace statusmenu_test
