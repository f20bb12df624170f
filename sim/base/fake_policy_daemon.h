// Stand-in for the system's policy daemon: only its bus name matters to the daemon under test.
#pragma once

#include "base/bus_peer.h"

#include <string>

namespace sim {

// Takes and gives back "org.freedesktop.ohm" on demand, so that the bus daemon sends
// NameOwnerChanged for it; the same for "com.kavri.Test", to produce NameOwnerChanged for a
// name of no interest to the daemon.
class FakePolicyDaemon {
  public:
    static constexpr const char *kBusName = "org.freedesktop.ohm";
    static constexpr const char *kOtherName = "com.kavri.Test";

    explicit FakePolicyDaemon(std::string bus_address);

    // Connects without owning anything; false (reason printed) on failure.
    bool start();
    // Drops off the bus: names still owned disappear.
    void stop();

    // Each answers whether the bus granted the request.
    bool take_name();
    bool release_name();
    bool take_other_name();
    bool release_other_name();

  private:
    BusPeer peer_;
};

} // namespace sim
