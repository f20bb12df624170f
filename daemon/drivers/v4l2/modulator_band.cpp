/*
 * Narrows a region's band to a modulator's range by walking the region's grid.
 */
#include "drivers/v4l2/modulator_band.h"

#include "rules/tuner_value.h"

namespace kesa {

namespace {

bool in_range(unsigned khz, const ModulatorRange &range) {
    uint32_t units = tuner_value(khz, range.low_unit);
    return units >= range.low && units <= range.high;
}

} // namespace

std::optional<Band> band_within(const Band &region, const ModulatorRange &range) {
    // A zero step would never advance the walk, and an inverted band has no frequency.
    if (region.freq_step == 0 || region.freq_min > region.freq_max) {
        return std::nullopt;
    }
    std::optional<Band> band;
    for (unsigned khz = region.freq_min; khz <= region.freq_max; khz += region.freq_step) {
        if (!in_range(khz, range)) {
            continue;
        }
        if (!band) {
            // The first grid frequency in range opens the band and each later one moves its top,
            // so the band keeps the region's step.
            band = Band{khz, khz, region.freq_step};
        }
        band->freq_max = khz;
    }
    return band;
}

} // namespace kesa
