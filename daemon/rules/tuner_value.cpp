/*
 * Scales kHz to tuner units: 88100 kHz gives 1410 units of 1/16 MHz.
 */
#include "rules/tuner_value.h"

#include <cmath>

namespace kesa {

uint32_t tuner_value(uint32_t khz, bool low_unit) {
    double units_per_mhz = low_unit ? 16000.0 : 16.0;
    return static_cast<uint32_t>(std::rint(khz / 1000.0 * units_per_mhz));
}

} // namespace kesa
