/* The handset's conditions, watched on the system bus: headphones and USB (HAL), device mode
 * and calls (mode control), the charger (battery service), and the USB supply read at start.
 * Each reading goes to the listener; nothing is decided here. */
#ifndef KESA_CONDITION_MONITOR_H
#define KESA_CONDITION_MONITOR_H

#include <dbus/dbus-glib.h>

#include "glib_owners.h"
#include "monitors/platform_listener.h"

namespace kesa {

inline constexpr const char *kHalName = "org.freedesktop.Hal";
inline constexpr const char *kHalDeviceInterface = "org.freedesktop.Hal.Device";
inline constexpr const char *kJackDevicePath =
    "/org/freedesktop/Hal/devices/platform_soc_audio_logicaldev_input";
inline constexpr const char *kUsbDevicePath =
    "/org/freedesktop/Hal/devices/usb_device_1d6b_2_musb_hdrc";
inline constexpr const char *kModeControlName = "com.kavri.vorn";
inline constexpr const char *kModeSignalPath = "/com/kavri/vorn/signal";
inline constexpr const char *kModeSignalInterface = "com.kavri.vorn.signal";
inline constexpr const char *kModeRequestPath = "/com/kavri/vorn/request";
inline constexpr const char *kModeRequestInterface = "com.kavri.vorn.request";
inline constexpr const char *kBatteryName = "com.kavri.gale";
inline constexpr const char *kBatterySignalPath = "/com/kavri/gale/signal";
inline constexpr const char *kBatterySignalInterface = "com.kavri.gale.signal";

class ConditionMonitor {
  public:
    ConditionMonitor(DBusGConnection *connection, PlatformListener &listener)
        : connection_(connection), listener_(listener) {}
    ConditionMonitor(const ConditionMonitor &) = delete;
    ConditionMonitor &operator=(const ConditionMonitor &) = delete;

    /* Connects every watch in turn, each with its first reading. A watch that cannot be set
     * up is reported and ends the set-up; false when that was because a proxy could not be
     * made, which leaves the daemon unusable. */
    bool start();

  private:
    DBusGProxy *make_proxy(ObjectOwner<DBusGProxy> &slot, const char *name, const char *path,
                           const char *interface);
    bool read_initial_device_mode();
    void read_jack();
    void read_usb();

    static void on_jack_condition(DBusGProxy *, const char *, const char *, gpointer self);
    static void on_usb_condition(DBusGProxy *, const char *, const char *, gpointer self);
    static void on_device_mode(DBusGProxy *, const char *mode, gpointer self);
    static void on_call_state(DBusGProxy *, const char *state, const char *, gpointer self);
    static void on_charger_connected(DBusGProxy *, gpointer self);
    static void on_charger_disconnected(DBusGProxy *, gpointer self);

    DBusGConnection *connection_;
    PlatformListener &listener_;
    ObjectOwner<DBusGProxy> jack_;
    ObjectOwner<DBusGProxy> mode_signals_;
    ObjectOwner<DBusGProxy> mode_requests_;
    ObjectOwner<DBusGProxy> usb_;
    ObjectOwner<DBusGProxy> battery_;
};

} // namespace kesa

#endif
