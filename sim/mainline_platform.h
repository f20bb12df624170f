// The platform parts of a current distribution in the simulated handset: the kernel's power
// supplies, radio switches and sound folder, and the power, modem and authorization services.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/fake_modem_manager.h"
#include "base/fake_polkit.h"
#include "base/fake_upower.h"
#include "devices/asound_folder.h"
#include "devices/power_supply.h"
#include "devices/radio_switch.h"
#include "devices/testbed.h"

namespace sim {

// At start: a USB power supply "usb" (type USB with usb_type, offline), two radio switches
// (wlan and bluetooth, unblocked), the sound folder in `folder`/asound (card 0's playback
// substream closed), UPower with one line-power device "AC" (offline),
// ModemManager with one voice modem and no call, and, unless left out, polkit allowing the
// transmitter's control action. Throws std::runtime_error when a part cannot be started.
// Must be destroyed before the testbed.
class MainlinePlatform {
  public:
    MainlinePlatform(Testbed &testbed, const std::filesystem::path &folder,
                     const std::string &system_bus_address, bool polkit);

    PowerSupply &power_supply() { return *power_supply_; }
    std::vector<std::unique_ptr<RadioSwitch>> &radio_switches() { return radio_switches_; }
    // A radio switch of the given type with the next free index, unblocked, announced with
    // "add".
    RadioSwitch &add_radio_switch(const std::string &type);
    // What the daemon reads for /proc/asound (KESAD_ASOUND_DIR).
    AsoundFolder &asound() { return asound_; }

    FakeUpower &upower() { return upower_; }
    // The line-power device UPower had at start.
    const std::string &line_power() const { return line_power_; }
    FakeModemManager &modem_manager() { return modem_manager_; }
    // The modem ModemManager had at start.
    const std::string &modem() const { return modem_; }
    // Only with polkit.
    FakePolkit &polkit() { return *polkit_; }
    bool has_polkit() const { return polkit_ != nullptr; }

  private:
    Testbed &testbed_;
    unsigned next_switch_index_ = 0;
    std::unique_ptr<PowerSupply> power_supply_;
    std::vector<std::unique_ptr<RadioSwitch>> radio_switches_;
    AsoundFolder asound_;
    FakeUpower upower_;
    std::string line_power_;
    FakeModemManager modem_manager_;
    std::string modem_;
    std::unique_ptr<FakePolkit> polkit_;
};

} // namespace sim
