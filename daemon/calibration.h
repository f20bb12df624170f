/* The region's power level from the calibration store. */
#ifndef KESA_CALIBRATION_H
#define KESA_CALIBRATION_H

#include <cstddef>
#include <cstdint>

constexpr const char *kPowerLevelBlock = "kesa_pwl";

/* The power level of a standard ("fcc", "etsi" or "anfr") from the calibration block,
 * 0 when the store, the block or the standard is not available. */
unsigned read_calibrated_power(const char *standard);

/* The power level of a standard within a block's bytes; a block shorter than the three
 * entries reads 0 for what it lacks. */
unsigned power_level_from_block(const uint8_t *block, size_t length, const char *standard);

#endif
