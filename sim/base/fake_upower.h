// Stand-in for the power service of a current distribution, through python-dbusmock's own
// template, with faithful line-power devices.
#pragma once

#include "base/dbusmock_service.h"

#include <string>

namespace sim {

// Owns "org.freedesktop.UPower" with dbusmock's upower template (no devices but the display
// device at start). Every method that changes a device returns once the service's signals about
// it have been routed, and answers false (or an empty path) with the reason printed on failure.
class FakeUpower {
  public:
    static constexpr const char *kBusName = "org.freedesktop.UPower";
    static constexpr const char *kPath = "/org/freedesktop/UPower";
    static constexpr const char *kInterface = "org.freedesktop.UPower";
    static constexpr const char *kDeviceInterface = "org.freedesktop.UPower.Device";
    static constexpr const char *kDevicePrefix = "/org/freedesktop/UPower/devices/";

    explicit FakeUpower(std::string bus_address);

    bool start();
    // Ends the service (its devices with it); the next start() begins without devices.
    void stop();
    bool running() { return mock_.running(); }

    // A mains supply ("line_power_NAME", Type 1 line power) that is online or not, announced
    // with DeviceAdded. Its path.
    std::string add_line_power(const std::string &name, bool online);
    // A discharging battery ("NAME", Type 2), announced with DeviceAdded. Its path.
    std::string add_battery(const std::string &name);
    // Online of a device, announced with PropertiesChanged.
    bool set_online(const std::string &path, bool online);
    // The charge of a battery, announced with PropertiesChanged.
    bool set_percentage(const std::string &path, double percentage);
    // Removes a device, announced with DeviceRemoved.
    bool remove_device(const std::string &path);

  private:
    DbusmockService mock_;
};

} // namespace sim
