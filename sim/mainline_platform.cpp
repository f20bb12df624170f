/*
 * Builds the platform parts in a fixed order: the USB power supply, the wlan and bluetooth
 * switches, then UPower, ModemManager and optionally polkit. Each start or add is checked with
 * require, which throws std::runtime_error prefixed "sim: ". The first failure therefore stops
 * construction. The switch indexes come from a counter shared with later add_radio_switch calls.
 */
#include "mainline_platform.h"

#include <stdexcept>

namespace sim {

namespace {

void require(bool done, const char *what) {
    if (!done) {
        throw std::runtime_error(std::string("sim: ") + what);
    }
}

} // namespace

MainlinePlatform::MainlinePlatform(Testbed &testbed, const std::filesystem::path &folder,
                                   const std::string &system_bus_address, bool polkit)
    : testbed_(testbed), asound_(folder / "asound"), upower_(system_bus_address),
      modem_manager_(system_bus_address) {
    power_supply_ = std::make_unique<PowerSupply>(testbed_, "usb", "USB");
    add_radio_switch("wlan");
    add_radio_switch("bluetooth");
    require(upower_.start(), "the UPower stand-in could not be started");
    line_power_ = upower_.add_line_power("AC", false);
    // An empty path means the device was not added.
    require(!line_power_.empty(), "UPower's line power could not be added");
    require(modem_manager_.start(), "the ModemManager stand-in could not be started");
    modem_ = modem_manager_.add_modem();
    require(!modem_.empty(), "ModemManager's modem could not be added");
    // Polkit must both start and accept allow(true).
    if (polkit) {
        polkit_ = std::make_unique<FakePolkit>(system_bus_address);
        require(polkit_->start() && polkit_->allow(true),
                "the polkit stand-in could not be started");
    }
}

RadioSwitch &MainlinePlatform::add_radio_switch(const std::string &type) {
    // The counter gives wlan 0 and bluetooth 1; the next switch added gets 2.
    radio_switches_.push_back(std::make_unique<RadioSwitch>(testbed_, next_switch_index_++, type));
    return *radio_switches_.back();
}

} // namespace sim
