/* The charger on a current distribution: the power service's line-power devices, a charger
 * being connected while any of them is online. Devices are followed as they come, go and
 * change; the service itself is followed by its bus name, and while it is missing (at start,
 * or after it went) no charger is taken. Each reading goes to the listener. */
#ifndef KESA_UPOWER_CHARGER_MONITOR_H
#define KESA_UPOWER_CHARGER_MONITOR_H

#include <upower.h>

#include <map>
#include <string>

#include "glib_owners.h"
#include "monitors/mainline/bus_name_watch.h"
#include "monitors/mainline/pending_calls.h"
#include "monitors/mainline/signal_connection.h"
#include "monitors/platform_listener.h"

namespace kesa {

inline constexpr const char *kPowerServiceName = "org.freedesktop.UPower";

class UpowerChargerMonitor {
  public:
    explicit UpowerChargerMonitor(PlatformListener &listener);
    ~UpowerChargerMonitor();
    UpowerChargerMonitor(const UpowerChargerMonitor &) = delete;
    UpowerChargerMonitor &operator=(const UpowerChargerMonitor &) = delete;

    /* Starts following the service; never fails. The first reading follows from the main
     * loop: the devices' once they are listed, or "no charger" when the service is missing. */
    void start();

  private:
    struct Device {
        ObjectOwner<UpDevice> device;
        SignalConnection online_changed;
    };

    void service_appeared();
    void service_vanished();
    void client_made(UpClient *client);
    void devices_listed(GPtrArray *devices);
    void unusable(const GError *error);
    void forget_service();
    bool add_device(UpDevice *device);
    bool remove_device(const char *path);
    void tell();

    static void on_device_added(UpClient *, UpDevice *device, gpointer self);
    static void on_device_removed(UpClient *, const gchar *path, gpointer self);
    static void on_online_changed(UpDevice *, GParamSpec *, gpointer self);

    PlatformListener &listener_;
    PendingCalls pending_;
    ObjectOwner<UpClient> client_;
    SignalConnection device_added_;
    SignalConnection device_removed_;
    std::map<std::string, Device> devices_;
    /* Devices come in one by one before the listing ends; only the listing tells. */
    bool listed_ = false;
    BusNameWatch watch_; /* last: its callbacks use everything above */
};

} // namespace kesa

#endif
