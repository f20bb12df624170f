/*
 * Maps region codes to band plans by a linear search of a four-entry table. Codes 2 to 5 share the
 * 88.1–107.9 MHz band and differ only in standard, pre-emphasis and channel step; any other code
 * has no plan.
 */
#include "rules/region_plan.h"

namespace kesa {

namespace {

constexpr unsigned kBandStart = 88100;
constexpr unsigned kBandEnd = 107900;

struct RegionEntry {
    uint8_t code;
    RegionPlan plan;
};

constexpr RegionEntry kRegions[] = {
    {2, {"etsi", 50, 100, kBandStart, kBandEnd}},
    {3, {"etsi", 75, 100, kBandStart, kBandEnd}},
    {4, {"fcc", 50, 200, kBandStart, kBandEnd}},
    {5, {"fcc", 75, 200, kBandStart, kBandEnd}},
};

} // namespace

std::optional<RegionPlan> region_plan(uint8_t code) {
    for (const RegionEntry &entry : kRegions) {
        if (entry.code == code) {
            return entry.plan;
        }
    }
    return std::nullopt;
}

} // namespace kesa
