/*
 * Plays the battery service through a BusPeer: start() connects and then owns the name, and the
 * emitters send signals without arguments on the signal object.
 */
#include "base/fake_battery.h"

namespace sim {

FakeBattery::FakeBattery(std::string bus_address) : peer_(std::move(bus_address)) {}

bool FakeBattery::start() {
    // The && means the name is never requested when the connection failed.
    return peer_.connect() && peer_.own_name(kBusName);
}

void FakeBattery::stop() {
    peer_.disconnect();
}

bool FakeBattery::emit_charger_connected() {
    return peer_.emit_signal(kSignalPath, kSignalInterface, "charger_connected", nullptr);
}

bool FakeBattery::emit_charger_disconnected() {
    return peer_.emit_signal(kSignalPath, kSignalInterface, "charger_disconnected", nullptr);
}

} // namespace sim
