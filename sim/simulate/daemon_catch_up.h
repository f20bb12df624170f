// Waiting until the daemon has handled what a source of the mainline profile sent it.
#pragma once

#include <string>
#include <vector>

#include "handset.h"

namespace simulate {

// The mainline daemon hears its sources on more than one path: device events (uevents) and its
// bus connection of the binding reach its main loop directly, while the power and modem
// services reach it through a second bus connection whose messages a worker thread reads and
// hands to the main loop. Each path keeps its own order, so a question asked after a report
// is answered after the report was handled once every path in between has been passed: the
// service that sent it (which answers after the daemon's requests to it that came first), the
// daemon's worker (which has then read the report and handed it on), and the main loop twice
// (the first pass may come before what the worker handed on, in the same turn of the loop).
// Peer pings pass each of them without counting as a call of the daemon's interface, so they
// never restart its idle countdown.
class DaemonCatchUp {
  public:
    explicit DaemonCatchUp(sim::Handset &handset) : handset_(handset) {}

    // Returns once the daemon has handled everything a source sent before this call, and what
    // that made it ask the service named `service` (empty: a device's event, no service).
    // Answers false when the daemon is not on the bus.
    bool after_report(const std::string &service = {});

  private:
    bool ping(const std::string &name);
    // The unique bus names of the daemon's process, the one owning its name first.
    std::vector<std::string> daemon_connections();

    sim::Handset &handset_;
};

} // namespace simulate
