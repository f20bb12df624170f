// The USB transceiver's supply attribute and the USB controller's charger attribute.
#pragma once

#include "attribute_file.h"

#include <string>
#include <string_view>

namespace sim {

class Testbed;

// "vbus" of the USB transceiver (/sys/class/i2c-adapter/i2c-1/1-0048/twl4030_usb/vbus) and
// "charger" of the USB controller (/sys/devices/platform/musb_hdrc/charger), each holding
// "0\n" at start. Used from the test's thread only.
class UsbSupply {
  public:
    static constexpr std::string_view kVbusPath =
        "/sys/class/i2c-adapter/i2c-1/1-0048/twl4030_usb/vbus";
    static constexpr std::string_view kChargerPath = "/sys/devices/platform/musb_hdrc/charger";

    explicit UsbSupply(Testbed &testbed);

    // The supply attribute holds exactly these bytes (created again if removed).
    void set(std::string_view content) { vbus_.set(content); }
    // Deletes the supply attribute: opening it fails.
    void remove() { vbus_.remove(); }
    void set_charger(std::string_view content) { charger_.set(content); }
    void remove_charger() { charger_.remove(); }

    AttributeFile &vbus() { return vbus_; }
    AttributeFile &charger() { return charger_; }

  private:
    AttributeFile vbus_;
    AttributeFile charger_;
};

} // namespace sim
