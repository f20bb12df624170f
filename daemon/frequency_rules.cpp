/*
 * Pure arithmetic for the channel grid, tuner units and power level, with no device access.
 */
#include "frequency_rules.h"

#include <cmath>

bool frequency_on_grid(uint32_t khz, uint32_t freq_min, uint32_t freq_max, uint32_t step) {
    if (khz == freq_min) {
        return true;
    }
    // freq_min matches even with step 0. With min 88100 and step 100, 88300 is on the grid and
    // 88150 is not.
    if (step == 0 || khz < freq_min || khz > freq_max) {
        return false;
    }
    return (khz - freq_min) % step == 0;
}

uint32_t tuner_value(uint32_t khz, bool low_unit) {
    double units_per_mhz = low_unit ? 16000.0 : 16.0;
    // For 88100 kHz in 1/16 MHz units, 88.1 × 16 = 1409.6, which rounds to 1410.
    return static_cast<uint32_t>(std::rint(khz / 1000.0 * units_per_mhz));
}

unsigned effective_power_level(unsigned requested, bool charger_connected) {
    unsigned level = requested < kLowestPowerLevel ? kLowestPowerLevel : requested;
    if (charger_connected) {
        // Requesting 140 with a charger gives 115, which is raised to 120.
        level = level - kChargerPowerReduction < kLowestPowerLevel ? kLowestPowerLevel
                                                                   : level - kChargerPowerReduction;
    }
    return level;
}
