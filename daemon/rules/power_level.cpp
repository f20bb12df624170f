/*
 * Clamps the request to at least 120, then takes off 25 while a charger is connected, clamping
 * again: 200 becomes 175 and 130 becomes 120.
 */
#include "rules/power_level.h"

namespace kesa {

unsigned effective_power_level(unsigned requested, bool charger_connected) {
    unsigned level = requested < kLowestPowerLevel ? kLowestPowerLevel : requested;
    if (charger_connected) {
        level = level - kChargerPowerReduction < kLowestPowerLevel ? kLowestPowerLevel
                                                                   : level - kChargerPowerReduction;
    }
    return level;
}

} // namespace kesa
