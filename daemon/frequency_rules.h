/* Pure rules of the transmitter: the channel grid, the tuner value and the power level. */
#ifndef KESA_FREQUENCY_RULES_H
#define KESA_FREQUENCY_RULES_H

#include <cstdint>

/* True when khz equals freq_min, or freq_min + k * step for some k >= 1 not above freq_max. */
bool frequency_on_grid(uint32_t khz, uint32_t freq_min, uint32_t freq_max, uint32_t step);

/* The tuner value for a frequency: 1/16 kHz units when the tuner reports the low unit,
 * 1/16 MHz units otherwise, rounded to the nearest integer with halves to even. */
uint32_t tuner_value(uint32_t khz, bool low_unit);

constexpr unsigned kLowestPowerLevel = 120;
constexpr unsigned kChargerPowerReduction = 25;

/* The level written to the chip for a requested level: never below 120, and 25 lower
 * (but still not below 120) while a charger is connected. */
unsigned effective_power_level(unsigned requested, bool charger_connected);

#endif
