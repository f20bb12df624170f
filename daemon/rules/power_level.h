/* The output power level written to the chip for a requested level. */
#ifndef KESA_POWER_LEVEL_H
#define KESA_POWER_LEVEL_H

namespace kesa {

inline constexpr unsigned kLowestPowerLevel = 120;
inline constexpr unsigned kChargerPowerReduction = 25;

/* Never below 120, and 25 lower (but still not below 120) while a charger is connected. */
unsigned effective_power_level(unsigned requested, bool charger_connected);

} // namespace kesa

#endif
