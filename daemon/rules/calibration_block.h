/* The calibration block that holds the output power level of each standard. */
#ifndef KESA_CALIBRATION_BLOCK_H
#define KESA_CALIBRATION_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kesa {

/* The block's bytes go in three entries of 12, the level a little-endian 32-bit number at
 * offset 8 of each: fcc, etsi, anfr. */
inline constexpr size_t kCalibrationTableSize = 36;

/* The power level of a standard ("fcc", "etsi" or "anfr", compared by their first letters)
 * within a block's bytes; a block shorter than the table reads 0 for what it lacks. Nothing
 * when the standard is none of the three. */
std::optional<unsigned> power_level_from_block(const uint8_t *block, size_t length,
                                               const char *standard);

} // namespace kesa

#endif
