/* The calibration store's power-level block. */
#ifndef KESA_CALIBRATION_STORE_H
#define KESA_CALIBRATION_STORE_H

namespace kesa {

inline constexpr const char *kPowerLevelBlock = "kesa_pwl";

/* The power level of a standard ("fcc", "etsi" or "anfr") from the calibration block,
 * 0 when the store, the block or the standard is not available. */
unsigned read_calibrated_power(const char *standard);

} // namespace kesa

#endif
