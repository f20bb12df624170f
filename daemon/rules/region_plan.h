/* What a region code allows: the band plan, pre-emphasis and calibration standard. */
#ifndef KESA_REGION_PLAN_H
#define KESA_REGION_PLAN_H

#include <cstdint>
#include <optional>

namespace kesa {

struct RegionPlan {
    const char *standard; /* calibration standard whose power level applies */
    unsigned preemphasis; /* microseconds */
    unsigned freq_step;   /* kHz */
    unsigned freq_min;    /* kHz */
    unsigned freq_max;    /* kHz */
};

/* The plan for a region code, or nothing where the transmitter may not be used. */
std::optional<RegionPlan> region_plan(uint8_t code);

} // namespace kesa

#endif
