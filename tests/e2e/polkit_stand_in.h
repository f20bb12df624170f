// polkitd stood in by python-dbusmock's template on the handset's system bus, for the tests of
// the mainline profile, which asks it who may change the transmitter.
#pragma once

#include <string>
#include <vector>

#include "base/dbusmock_service.h"
#include "handset.h"

namespace e2e {

// One CheckAuthorization that reached polkit.
struct Check {
    std::string subject_kind;
    std::string bus_name;
    std::string action_id;
    guint32 flags = 0;
};

class PolkitStandIn {
  public:
    explicit PolkitStandIn(const std::string &bus_address);

    // Starts the service; it refuses every action until allow(true).
    bool start();
    bool allow(bool allowed);
    // While hanging, checks get no answer until release_hanging_calls().
    bool hang(bool hanging);
    bool release_hanging_calls();
    // Every CheckAuthorization so far, in order.
    std::vector<Check> checks();

  private:
    sim::DbusmockService mock_;
};

// Handset options whose system bus lets the stand-in own polkit's name.
sim::HandsetOptions with_polkit_name();

} // namespace e2e
