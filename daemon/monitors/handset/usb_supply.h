/* The USB port's supply attributes, read once at start: a powered port means a charger. */
#ifndef KESA_USB_SUPPLY_H
#define KESA_USB_SUPPLY_H

namespace kesa {

inline constexpr const char *kVbusAttribute =
    "/sys/class/i2c-adapter/i2c-1/1-0048/twl4030_usb/vbus";
inline constexpr const char *kVbusFallback = "/tmp/dummy.vbus";
inline constexpr const char *kChargerAttribute = "/sys/devices/platform/musb_hdrc/charger";
inline constexpr const char *kChargerFallback = "/tmp/dummy.charger";

/* Whether the port supplies power. The charger attribute is read too, for completeness;
 * the supply alone decides. Each attribute falls back to its file in /tmp when unreadable. */
bool usb_supply_powered();

} // namespace kesa

#endif
