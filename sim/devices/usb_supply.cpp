#include "usb_supply.h"

#include "testbed.h"

namespace sim {

namespace {

// Transceiver on I2C bus 1 (the adapter is what /sys/class/i2c-adapter/i2c-1 links to), and
// the USB controller as a platform device.
constexpr const char *kDescription = "P: /devices/platform/i2c.1/i2c-1/1-0048/twl4030_usb\n"
                                     "E: SUBSYSTEM=platform\n"
                                     "A: vbus=0\\n\n"
                                     "\n"
                                     "P: /devices/platform/i2c.1/i2c-1/1-0048\n"
                                     "E: SUBSYSTEM=i2c\n"
                                     "\n"
                                     "P: /devices/platform/i2c.1/i2c-1\n"
                                     "E: SUBSYSTEM=i2c-adapter\n"
                                     "\n"
                                     "P: /devices/platform/musb_hdrc\n"
                                     "E: SUBSYSTEM=platform\n"
                                     "A: charger=0\\n\n";

// Adds both devices and answers where the supply attribute lies.
std::string add_devices(Testbed &testbed) {
    testbed.add_from_string(kDescription);
    return testbed.real_path(UsbSupply::kVbusPath);
}

} // namespace

UsbSupply::UsbSupply(Testbed &testbed)
    : vbus_(add_devices(testbed)), charger_(testbed.real_path(kChargerPath)) {}

} // namespace sim
