// What the mainline profile's kesad aims at beside the baseline, and whether one run met it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A measurement's name as the table prints it, and the highest ratio to the baseline aimed at.
struct Target {
    std::string measurement;
    double highest_ratio;
};

// Get and Set round trips (medians), launch to first reply, resident memory while off.
const std::vector<Target> &mainline_targets();

// kesad's ratio to the baseline for a measurement of the table; nullopt when it has none.
using RatioOf = std::function<std::optional<double>(const std::string &measurement)>;

// One line per target, e.g.
// "  Get round trip, median               1.03x   target <= 1.05x   met".
std::vector<std::string> judged_targets(const std::vector<Target> &targets, const RatioOf &ratio);

} // namespace bench
