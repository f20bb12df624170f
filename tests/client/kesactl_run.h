// Running kesactl as a child process against the simulated handset's system bus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "handset.h"

namespace client_test {

struct ClientRun {
    std::optional<int> status; // nullopt: it did not end in time
    std::string out;
    std::string err;
};

// Runs `kesactl --address ADDRESS-OF-THE-HANDSET'S-SYSTEM-BUS arguments...` and waits for it
// while the handset's fake services keep answering.
ClientRun run_kesactl(sim::Handset &handset, const std::vector<std::string> &arguments);

// Runs kesactl with exactly these arguments.
ClientRun run_kesactl_plain(const std::vector<std::string> &arguments,
                            const std::filesystem::path &log_dir);

// run_kesactl() with a terminal for kesactl's standard input and output: the pseudo-terminal
// of script(1), whose output (kesactl's two streams, with the terminal's line ends) is `out`.
ClientRun run_kesactl_at_terminal(sim::Handset &handset, const std::vector<std::string> &arguments);

// The argument list that points kesactl at the handset's system bus.
std::vector<std::string> at_handset(sim::Handset &handset, std::vector<std::string> arguments);

} // namespace client_test
