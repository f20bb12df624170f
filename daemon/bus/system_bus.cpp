/*
 * Owns the daemon's system bus connection and a proxy for the bus daemon. At construction it
 * claims the service name, and any failure there is reported through report::fatal. Release and
 * finish_queued_calls are meant for shutdown: give the name up first, then answer and send
 * whatever the connection already holds.
 */
#include "bus/system_bus.h"

#include <dbus/dbus-glib-lowlevel.h>

#include "kesa_names.h"
#include "report/report.h"

namespace kesa {

namespace {

// This is the RequestName reply for becoming the primary owner. Any other reply, such as being
// queued behind another owner, ends the start-up.
constexpr guint kPrimaryOwner = 1;

} // namespace

SystemBus::SystemBus() {
    ErrorSlot error;
    connection_.reset(dbus_g_bus_get(DBUS_BUS_SYSTEM, error.out()));
    if (error) {
        report::fatal(text::kNoSystemBus, error->message);
    }
    claim_service_name();
}

void SystemBus::claim_service_name() {
    bus_proxy_.reset(dbus_g_proxy_new_for_name(connection_.get(), DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                               DBUS_INTERFACE_DBUS));
    if (!bus_proxy_) {
        report::fatal(text::kNoBusProxy, text::kProxyNotMade);
    }
    ErrorSlot error;
    guint result = 0;
    // Flags 0 asks for the name without replacing an existing owner, so a running instance makes
    // this one stop.
    if (!dbus_g_proxy_call(bus_proxy_.get(), "RequestName", error.out(), G_TYPE_STRING,
                           KESA_SERVICE_NAME, G_TYPE_UINT, 0, G_TYPE_INVALID, G_TYPE_UINT, &result,
                           G_TYPE_INVALID)) {
        report::fatal(text::kRequestNameFailed, error ? error->message : nullptr);
    }
    if (result != kPrimaryOwner) {
        report::fatal(text::kNotPrimaryOwner, text::kNotPrimaryOwnerDetail);
    }
}

void SystemBus::release_service_name() {
    ErrorSlot error;
    guint result = 0;
    if (!dbus_g_proxy_call(bus_proxy_.get(), "ReleaseName", error.out(), G_TYPE_STRING,
                           KESA_SERVICE_NAME, G_TYPE_INVALID, G_TYPE_UINT, &result,
                           G_TYPE_INVALID)) {
        // A failed release is only reported, and the result is not checked, so shutdown continues
        // either way.
        report::error(text::kReleaseNameFailed, error ? error->message : nullptr);
    }
}

/* The bus routes calls to the name in order: those that came before the release were read
 * with the release's reply, and wait in the connection's queue. */
void SystemBus::finish_queued_calls() {
    DBusConnection *raw = dbus_g_connection_get_connection(connection_.get());
    // Dispatching until no data remains runs every handler for incoming messages already read,
    // including the calls received before the release.
    while (dbus_connection_get_dispatch_status(raw) == DBUS_DISPATCH_DATA_REMAINS) {
        dbus_connection_dispatch(raw);
    }
    // Flushing blocks until the replies produced by that dispatch are written out.
    dbus_connection_flush(raw);
}

} // namespace kesa
