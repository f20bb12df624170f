/*
 * Follows the UPower service and reports whether a charger is connected. The bus name watch calls
 * service_appeared, which creates a client asynchronously, connects the add and remove signals,
 * then lists the devices asynchronously. Each device is kept in a map keyed by object path, with
 * an online-change connection. tell() reports true when any followed line-power device is online.
 * forget_service cancels pending calls and drops every device, signal and the client; it runs on
 * appearance, vanishing, failure and destruction.
 */
#include "monitors/mainline/upower_charger_monitor.h"

#include "report/report.h"

namespace kesa {

namespace {

UpowerChargerMonitor &monitor(gpointer data) {
    return *static_cast<UpowerChargerMonitor *>(data);
}

bool is_line_power(UpDevice *device) {
    guint kind = UP_DEVICE_KIND_UNKNOWN;
    // kind starts as UNKNOWN, so a device whose kind cannot be read counts as not line power.
    g_object_get(device, "kind", &kind, nullptr);
    return kind == UP_DEVICE_KIND_LINE_POWER;
}

bool is_online(UpDevice *device) {
    gboolean online = FALSE;
    g_object_get(device, "online", &online, nullptr);
    return online != FALSE;
}

} // namespace

UpowerChargerMonitor::UpowerChargerMonitor(PlatformListener &listener)
    /* UPower is started by bus activation only, and nothing else may ask for it: it is
     * started here, so that the charger is seen on any system that has it. */
    : listener_(listener),
      watch_(
          kPowerServiceName, BusNameWatch::Start::by_activation,
          [this](GDBusConnection *) { service_appeared(); }, [this] { service_vanished(); }) {}

UpowerChargerMonitor::~UpowerChargerMonitor() {
    forget_service();
}

void UpowerChargerMonitor::start() {
    watch_.start();
}

/* A new client for each appearance: nothing of a previous run of the service is kept. */
void UpowerChargerMonitor::service_appeared() {
    // A second appearance with no vanish in between must not keep the old client or let its
    // pending calls complete.
    forget_service();
    up_client_new_async(pending_.cancellable(), PendingCalls::on_done,
                        pending_.ticket([this](GObject *, GAsyncResult *result, bool wanted) {
                            ErrorSlot error;
                            // finish runs before the wanted check so the result is always consumed
                            // and any client made is owned and freed when cancelled.
                            ObjectOwner<UpClient> client(up_client_new_finish(result, error.out()));
                            if (!wanted) {
                                return;
                            }
                            if (!client) {
                                unusable(error.get());
                                return;
                            }
                            // Ownership passes to client_made, which keeps it in client_.
                            client_made(client.release());
                        }));
}

void UpowerChargerMonitor::service_vanished() {
    forget_service();
    report::error(text::kNoPowerService, kPowerServiceName);
    listener_.charger_read(false);
}

void UpowerChargerMonitor::client_made(UpClient *client) {
    client_.reset(client);
    // Signals are connected before the listing starts, so a device added meanwhile is caught;
    // add_device skips it if the listing repeats it.
    device_added_ = SignalConnection(client, "device-added", G_CALLBACK(on_device_added), this);
    device_removed_ =
        SignalConnection(client, "device-removed", G_CALLBACK(on_device_removed), this);
    up_client_get_devices_async(
        client, pending_.cancellable(), PendingCalls::on_done,
        pending_.ticket([this](GObject *source, GAsyncResult *result, bool wanted) {
            ErrorSlot error;
            PointerArrayOwner devices(
                up_client_get_devices_finish(UP_CLIENT(source), result, error.out()));
            if (!wanted) {
                return;
            }
            if (!devices) {
                unusable(error.get());
                return;
            }
            devices_listed(devices.get());
        }));
}

void UpowerChargerMonitor::devices_listed(GPtrArray *devices) {
    for (guint i = 0; i < devices->len; ++i) {
        add_device(UP_DEVICE(g_ptr_array_index(devices, i)));
    }
    // listed_ is set only after every listed device is added, so the first report covers the whole
    // list at once.
    listed_ = true;
    tell();
}

/* The service is there but does not answer as it should: nothing can be followed until it
 * comes again, so no charger is taken meanwhile. */
void UpowerChargerMonitor::unusable(const GError *error) {
    forget_service();
    report::error(text::kNoChargerState, error_text(error).c_str());
    listener_.charger_read(false);
}

void UpowerChargerMonitor::forget_service() {
    // Cancelling first makes late completions see wanted false instead of touching cleared state.
    pending_.cancel();
    devices_.clear();
    device_added_.disconnect();
    device_removed_.disconnect();
    client_.reset();
    listed_ = false;
}

/* Follows the device unless it is followed already; whether it is line power. */
bool UpowerChargerMonitor::add_device(UpDevice *device) {
    const char *path = up_device_get_object_path(device);
    // A path already followed returns false, so it neither replaces the entry nor triggers a
    // report.
    if (path == nullptr || devices_.contains(path)) {
        return false;
    }
    Device &entry = devices_[path];
    // g_object_ref gives the entry its own reference, independent of the signal's argument.
    entry.device.reset(UP_DEVICE(g_object_ref(device)));
    entry.online_changed =
        SignalConnection(device, "notify::online", G_CALLBACK(on_online_changed), this);
    return is_line_power(device);
}

/* Stops following the device; whether it was line power. */
bool UpowerChargerMonitor::remove_device(const char *path) {
    const auto entry = devices_.find(path);
    if (entry == devices_.end()) {
        return false;
    }
    // The kind must be read before erase releases the device.
    const bool line_power = is_line_power(entry->second.device.get());
    devices_.erase(entry);
    return line_power;
}

void UpowerChargerMonitor::tell() {
    // Devices added by signal before the listing ends do not report, so a half-known set never
    // reads as no charger.
    if (!listed_) {
        return;
    }
    bool connected = false;
    for (const auto &[path, entry] : devices_) {
        // With one offline and one online line-power device the result is true; an online battery
        // does not count.
        connected =
            connected || (is_line_power(entry.device.get()) && is_online(entry.device.get()));
    }
    listener_.charger_read(connected);
}

void UpowerChargerMonitor::on_device_added(UpClient *, UpDevice *device, gpointer self) {
    // Only a newly followed line-power device can change the result, so other additions send
    // nothing.
    if (monitor(self).add_device(device)) {
        monitor(self).tell();
    }
}

void UpowerChargerMonitor::on_device_removed(UpClient *, const gchar *path, gpointer self) {
    if (path != nullptr && monitor(self).remove_device(path)) {
        monitor(self).tell();
    }
}

void UpowerChargerMonitor::on_online_changed(UpDevice *device, GParamSpec *, gpointer self) {
    // Online changes of devices that are not line power cannot change the result.
    if (is_line_power(device)) {
        monitor(self).tell();
    }
}

} // namespace kesa
