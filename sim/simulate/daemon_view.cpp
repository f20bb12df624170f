/*
 * Queries the bus on the handset client's connection: GetNameOwner for the daemon's name, and a
 * Properties Get for each status property, stored into a DeviceStatus. expected_status_menu_item
 * turns such a status into the line the shell host prints.
 */
#include "daemon_view.h"

#include "base/bus_call.h"
#include <cstdio>

#include "kesa_names.h"

namespace simulate {

std::string DaemonView::owner() {
    const sim::CallReply reply = sim::call_and_wait(
        handset_.client().connection(),
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner"},
        g_variant_new("(s)", KESA_SERVICE_NAME), G_VARIANT_TYPE("(s)"));
    // A failed call, such as when no process owns the name, gives an empty string.
    if (!reply.ok()) {
        return {};
    }
    const gchar *owner = nullptr;
    g_variant_get(reply.value.get(), "(&s)", &owner);
    return owner;
}

std::optional<kesactl::DeviceStatus> DaemonView::read() {
    kesactl::DeviceStatus status;
    // One unreadable property makes the whole read answer nullopt.
    for (const char *property : kesaclient::status_properties()) {
        const sim::CallReply reply = sim::call_and_wait(
            handset_.client().connection(),
            {KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "Get",
             G_DBUS_CALL_FLAGS_NO_AUTO_START},
            g_variant_new("(ss)", KESA_DEVICE_INTERFACE, property), G_VARIANT_TYPE("(v)"));
        if (!reply.ok()) {
            return std::nullopt;
        }
        GVariant *inner = nullptr;
        g_variant_get(reply.value.get(), "(v)", &inner);
        // The owner takes the unpacked inner variant so it is released after each property.
        const kesa::VariantOwner value(inner);
        if (kesaclient::store_property(property, value.get(), status)) {
            return std::nullopt;
        }
    }
    return status;
}

std::string expected_status_menu_item(const std::optional<kesactl::DeviceStatus> &status) {
    if (!status || status->state != "enabled") {
        return "item 0: FM transmitter | Off | status icon: off";
    }
    /* The plug-in shows one decimal. */
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%.1f", status->frequency / 1000.0);
    return std::string("item 0: FM transmitter | ") + mhz + " MHz | status icon: on";
}

} // namespace simulate
