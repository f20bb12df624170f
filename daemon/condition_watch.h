/* One-time set-up of the watches on HAL, mode control, the battery service and the USB
 * supply, with the initial readings. */
#ifndef KESA_CONDITION_WATCH_H
#define KESA_CONDITION_WATCH_H

#include "kesa_object.h"

constexpr const char *kModeControlName = "com.kavri.vorn";
constexpr const char *kModeSignalPath = "/com/kavri/vorn/signal";
constexpr const char *kModeSignalInterface = "com.kavri.vorn.signal";
constexpr const char *kModeRequestPath = "/com/kavri/vorn/request";
constexpr const char *kModeRequestInterface = "com.kavri.vorn.request";
constexpr const char *kBatteryName = "com.kavri.gale";
constexpr const char *kBatterySignalPath = "/com/kavri/gale/signal";
constexpr const char *kBatterySignalInterface = "com.kavri.gale.signal";

constexpr const char *kVbusAttribute = "/sys/class/i2c-adapter/i2c-1/1-0048/twl4030_usb/vbus";
constexpr const char *kVbusFallback = "/tmp/dummy.vbus";
constexpr const char *kChargerAttribute = "/sys/devices/platform/musb_hdrc/charger";
constexpr const char *kChargerFallback = "/tmp/dummy.charger";

/* Connects every watch and takes the initial readings; on a proxy that cannot be made the
 * object's state becomes "error". */
void start_condition_watchers(DBusGConnection *connection, KesaObject *obj);

#endif
