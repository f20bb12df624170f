// Stand-in for the hardware abstraction service: the headphone jack and the USB controller.
#pragma once

#include "base/bus_peer.h"

#include <string>
#include <vector>

namespace sim {

// Owns "org.freedesktop.Hal" on a connection of its own and exports two devices with the
// interface "org.freedesktop.Hal.Device":
// - the jack: GetPropertyString("input.jack.type") answers a list of strings (`as`), empty
//   until set_jack_types();
// - the USB controller: GetPropertyString("usb_device.mode") answers one string (`s`),
//   "b_idle" until set_usb_mode().
// Another property, or a device set to fail, gets an error reply. Every call is counted per
// device. Knobs may be changed at any time; they apply to the next query.
class FakeHal {
  public:
    static constexpr const char *kBusName = "org.freedesktop.Hal";
    static constexpr const char *kInterface = "org.freedesktop.Hal.Device";
    static constexpr const char *kJackPath =
        "/org/freedesktop/Hal/devices/platform_soc_audio_logicaldev_input";
    static constexpr const char *kUsbPath =
        "/org/freedesktop/Hal/devices/usb_device_1d6b_2_musb_hdrc";
    static constexpr const char *kJackProperty = "input.jack.type";
    static constexpr const char *kUsbProperty = "usb_device.mode";

    explicit FakeHal(std::string bus_address);

    // Connects, exports the devices and owns the name; false (reason printed) on failure.
    bool start();
    // Drops off the bus: the name disappears.
    void stop();

    void set_jack_types(std::vector<std::string> types) { jack_types_ = std::move(types); }
    void set_usb_mode(std::string mode) { usb_mode_ = std::move(mode); }
    void set_jack_fails(bool fails) { jack_fails_ = fails; }
    void set_usb_fails(bool fails) { usb_fails_ = fails; }

    // Signal "Condition"(name, detail) from the device.
    bool emit_jack_condition(const std::string &name, const std::string &detail);
    bool emit_usb_condition(const std::string &name, const std::string &detail);

    // GetPropertyString calls received per device, answered or not.
    int jack_queries() const { return jack_queries_; }
    int usb_queries() const { return usb_queries_; }

  private:
    void answer_jack(GVariant *parameters, GDBusMethodInvocation *invocation);
    void answer_usb(GVariant *parameters, GDBusMethodInvocation *invocation);

    std::vector<std::string> jack_types_;
    std::string usb_mode_ = "b_idle";
    bool jack_fails_ = false;
    bool usb_fails_ = false;
    int jack_queries_ = 0;
    int usb_queries_ = 0;
    BusPeer peer_; // last: ends the exports before the state above goes
};

} // namespace sim
