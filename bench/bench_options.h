// kesa-bench's command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "handset.h"

namespace bench {

struct BenchOptions {
    // The platform profiles to bench, in order: every one this build has unless one is named.
    std::vector<sim::Profile> profiles;
    // Also count the system calls of a run of Gets in each service (strace -c).
    bool syscalls = false;
    bool help = false;
};

inline constexpr const char *kUsage =
    "Usage: kesa-bench [--profile handset|mainline] [--syscalls]\n"
    "Benches kesad of each platform profile this build has (or the one named) against a\n"
    "do-nothing service on the same bus binding, in the simulated handset of that profile.\n"
    "--syscalls: also counts the system calls of Gets in each service with strace.\n";

// The options, or the one line that says why they cannot be used.
std::variant<BenchOptions, std::string> parse_bench_options(const std::vector<std::string> &words);

const char *profile_name(sim::Profile profile);

} // namespace bench
