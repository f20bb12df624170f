/*
 * Lists the mainline profile's targets as ratios to the baseline. It turns one run's measured
 * ratios into a printed line per target, marking a target met when the ratio is at most its
 * highest ratio.
 */
#include "targets.h"

#include <cstdio>

namespace bench {

const std::vector<Target> &mainline_targets() {
    static const std::vector<Target> targets = {
        {"Get round trip, median", 1.05},
        {"Set round trip, median", 1.1},
        {"launch to first reply, median", 1.5},
        {"resident memory (RSS) while off", 1.5},
    };
    return targets;
}

std::vector<std::string> judged_targets(const std::vector<Target> &targets, const RatioOf &ratio) {
    std::vector<std::string> lines;
    for (const Target &target : targets) {
        const std::optional<double> measured = ratio(target.measurement);
        // snprintf truncates anything past 159 characters, so a long measurement name cannot
        // overflow the line.
        char line[160];
        if (measured) {
            std::snprintf(line, sizeof line, "  %-34s %6.2fx   target <= %.2fx   %s",
                          target.measurement.c_str(), *measured, target.highest_ratio,
                          *measured <= target.highest_ratio ? "met" : "NOT met");
        } else {
            // "%7s" pads "n/a" to the width of "%6.2fx", so the target column lines up with the
            // measured rows.
            std::snprintf(line, sizeof line, "  %-34s %7s   target <= %.2fx   not measured",
                          target.measurement.c_str(), "n/a", target.highest_ratio);
        }
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace bench
