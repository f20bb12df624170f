/*
 * Reads the kernel's power_supply class again on each udev announcement of the class, folding all
 * USB supplies into one connected flag that is passed to the listener only when the `connected_`
 * fact says it is to be told.
 */
#include "monitors/mainline/power_supply_monitor.h"

#include "report/report.h"
#include "rules/usb_port.h"

namespace kesa {

namespace {

constexpr const char *kSubsystem = "power_supply";

bool is_usb(GUdevDevice *supply) {
    return UdevClass::attribute(supply, "type") == "USB";
}

/* Online (VBUS present; 1 fixed, 2 programmable) and, when the driver tells the port type,
 * a host's port. */
bool connected_to_host(GUdevDevice *supply) {
    std::optional<std::string> online = UdevClass::attribute(supply, "online");
    // An offline supply reads "0"; an empty or unreadable value counts as not connected too.
    if (!online || online == "0" || online->empty()) {
        return false;
    }
    std::optional<std::string> usb_type = UdevClass::attribute(supply, "usb_type");
    // Without a usb_type attribute, being online is enough.
    return !usb_type || is_host_port(selected_usb_type(*usb_type));
}

} // namespace

PowerSupplyMonitor::PowerSupplyMonitor(PlatformListener &listener)
    : listener_(listener), connected_(text::kNoUsbPowerSupply) {}

void PowerSupplyMonitor::start() {
    supplies_ = std::make_unique<UdevClass>(kSubsystem, [this] { read(); });
    read();
}

void PowerSupplyMonitor::read() {
    bool any_usb = false;
    bool connected = false;
    for (const ObjectOwner<GUdevDevice> &supply : supplies_->devices()) {
        if (is_usb(supply.get())) {
            any_usb = true;
            // One connected USB supply is enough for the whole reading.
            connected = connected || connected_to_host(supply.get());
        }
    }
    // With no USB supply, `connected` is still false and the missing class is reported instead.
    if (any_usb ? connected_.read(connected) : connected_.missing("/sys/class/power_supply")) {
        listener_.usb_read(connected);
    }
}

} // namespace kesa
