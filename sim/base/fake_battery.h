// Stand-in for the handset's battery service (charger plugged in or out).
#pragma once

#include "base/bus_peer.h"

#include <string>

namespace sim {

// Owns "com.kavri.gale" on a connection of its own and sends the charger signals on demand.
class FakeBattery {
  public:
    static constexpr const char *kBusName = "com.kavri.gale";
    static constexpr const char *kSignalPath = "/com/kavri/gale/signal";
    static constexpr const char *kSignalInterface = "com.kavri.gale.signal";

    explicit FakeBattery(std::string bus_address);

    // Connects and owns the name; false (reason printed) on failure.
    bool start();
    // Drops off the bus: the name disappears.
    void stop();

    // "charger_connected" and "charger_disconnected", without arguments.
    bool emit_charger_connected();
    bool emit_charger_disconnected();

  private:
    BusPeer peer_;
};

} // namespace sim
