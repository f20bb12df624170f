/* The band a modulator allows in a region: the region's band narrowed to the modulator's
 * range, on the region's grid. */
#ifndef KESA_MODULATOR_BAND_H
#define KESA_MODULATOR_BAND_H

#include <cstdint>
#include <optional>

#include "drivers/transmitter_chip.h"

namespace kesa {

/* The range in the modulator's units: 1/16 kHz with the low unit, 1/16 MHz otherwise. */
struct ModulatorRange {
    uint32_t low;
    uint32_t high;
    bool low_unit;
};

/* The first and last frequencies of the region's grid whose tuning value lies in the range;
 * nothing when none does. */
std::optional<Band> band_within(const Band &region, const ModulatorRange &range);

} // namespace kesa

#endif
