// A power supply of the kernel's power_supply class, announced with uevents as the kernel does.
#pragma once

#include "class_device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Testbed;

// /sys/class/power_supply/<name> in the testbed, with the attributes "type", "online" and,
// for a driver that detects the port it is plugged into, "usb_type": every type the driver
// knows with the selected one in brackets ("Unknown SDP [DCP] CDP"). The uevent properties
// POWER_SUPPLY_NAME, _TYPE, _ONLINE and _USB_TYPE carry the same texts. Offline at start.
// Creating it announces "add", set_online() announces "change", remove() announces "remove"
// (see ClassDevice). Used from the test's thread only; must be destroyed before the testbed.
class PowerSupply {
  public:
    // The types a USB port's driver lists, as the kernel spells them.
    static constexpr std::string_view kUsbTypes = "Unknown SDP DCP CDP";

    // `type` as the kernel names it ("USB", "Mains", "Battery", ...). `usb_types` lists the
    // types for "usb_type", the first one selected; without it there is no such attribute.
    PowerSupply(Testbed &testbed, const std::string &name, const std::string &type = "USB",
                std::optional<std::string> usb_types = std::string(kUsbTypes));

    // Cable in or out, with the port type the driver detected ("SDP", "DCP", ...; ignored
    // without a usb_type attribute), in one "change". Throws std::invalid_argument for a type
    // the supply does not list.
    void set_online(bool online, std::string_view usb_type = "Unknown");

    // Announces "remove" and deletes the device; nothing more may be changed afterwards.
    void remove() { device_.remove(); }

    const std::string &syspath() const { return device_.syspath(); }

  private:
    PowerSupply(Testbed &testbed, const std::string &name, const std::string &type,
                std::vector<std::string> usb_types);
    void write(const std::string &attribute, const std::string &property, const std::string &text);

    std::vector<std::string> usb_types_;
    ClassDevice device_;
};

} // namespace sim
