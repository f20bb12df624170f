// The simulator's guided tour of the daemon in the simulated handset.
#pragma once

#include <functional>
#include <string>

#include "handset.h"

namespace simulate {

// Something that watches the tour, e.g. the status menu shown on a screen.
struct Observer {
    // Called after each step with a short name for the step ("switched-on", ...).
    std::function<void(const std::string &step)> after_step;
};

// Runs the tour, printing what happens in plain lines. Returns the exit status.
int run_tour(sim::Handset &handset, const Observer &observer);

} // namespace simulate
