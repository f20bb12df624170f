/*
 * Sees method calls to the service by turning a private bus connection into a D-Bus monitor. The
 * constructor installs a message filter before asking the bus to BecomeMonitor with a rule
 * matching calls whose destination is the service. The filter records each incoming call as short
 * text in a mutex-guarded list, and calls() copies that list. The list lives behind a unique_ptr,
 * so the address given to the filter as user data stays fixed.
 */
#include "service_call_monitor.h"

#include <stdexcept>

#include "base/bus_call.h"
#include "kesa_names.h"

namespace client_test {

namespace {

// For Properties Get and Set, the body's second child is the property name: a Set for "state"
// reads "Set state". Calls without it show only the method name, and flag notes follow.
std::string describe_call(GDBusMessage *message) {
    std::string text = g_dbus_message_get_member(message);
    GVariant *body = g_dbus_message_get_body(message);
    if (body != nullptr && g_variant_n_children(body) >= 2) {
        const kesa::VariantOwner property(g_variant_get_child_value(body, 1));
        if (g_variant_is_of_type(property.get(), G_VARIANT_TYPE_STRING)) {
            text += std::string(" ") + g_variant_get_string(property.get(), nullptr);
        }
    }
    if (g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_AUTO_START) {
        text += " (no auto-start)";
    }
    if (g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION) {
        text += " (interactive)";
    }
    return text;
}

} // namespace

ServiceCallMonitor::ServiceCallMonitor(const std::string &address)
    : calls_(std::make_unique<Calls>()), connection_(sim::open_bus_connection(address)) {
    // Installed before BecomeMonitor, so no call the bus forwards once it accepts the monitor can
    // arrive unfiltered.
    g_dbus_connection_add_filter(connection_.get(), on_message, calls_.get(), nullptr);
    // KESA_SERVICE_NAME is a string literal, joined into the rule at compile time.
    const std::string rule = "type='method_call',destination='" KESA_SERVICE_NAME "'";
    const char *rules[] = {rule.c_str(), nullptr};
    const sim::CallReply reply =
        sim::call_and_wait(connection_.get(),
                           {"org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.Monitoring", "BecomeMonitor"},
                           g_variant_new("(^asu)", rules, 0u));
    if (!reply.ok()) {
        throw std::runtime_error("the bus refused a monitor: " + reply.error);
    }
}

ServiceCallMonitor::~ServiceCallMonitor() {
    // Closed in the destructor body, before any member is destroyed, so the filter has stopped by
    // the time calls_ is freed.
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

std::vector<std::string> ServiceCallMonitor::calls() const {
    // The filter may append at any moment, so a copy is taken under the lock.
    std::lock_guard<std::mutex> guard(calls_->lock);
    return calls_->seen;
}

GDBusMessage *ServiceCallMonitor::on_message(GDBusConnection *, GDBusMessage *message,
                                             gboolean incoming, gpointer data) {
    /* A monitored call is recorded and consumed, so that this connection never answers it (a
     * monitor that sends anything is disconnected); replies and the bus's signals pass. */
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        // Outgoing messages and incoming replies or signals are passed on unchanged.
        return message;
    }
    auto *calls = static_cast<Calls *>(data);
    {
        std::lock_guard<std::mutex> guard(calls->lock);
        calls->seen.push_back(describe_call(message));
    }
    // A filter owns the message it is given; after unref, returning nullptr drops it.
    g_object_unref(message);
    return nullptr;
}

} // namespace client_test
