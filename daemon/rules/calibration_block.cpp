/*
 * Reads a standard's power level from a calibration block. The block's bytes are copied into a
 * zeroed 36-byte table, so short or empty blocks read as zero where they end. The standard selects
 * entry 0, 1 or 2, and the level is the four little-endian bytes at offset 8 of that entry.
 */
#include "rules/calibration_block.h"

#include <cstring>

namespace kesa {

namespace {

constexpr size_t kEntrySize = 12;
constexpr size_t kLevelOffset = 8;

/* Entry index of a standard name, or -1 when the name is none of the three. */
int entry_of_standard(const char *standard) {
    if (std::strncmp(standard, "fcc", 3) == 0) {
        return 0;
    }
    if (std::strncmp(standard, "etsi", 4) == 0) {
        return 1;
    }
    if (std::strncmp(standard, "anfr", 4) == 0) {
        return 2;
    }
    return -1;
}

} // namespace

std::optional<unsigned> power_level_from_block(const uint8_t *block, size_t length,
                                               const char *standard) {
    int entry = entry_of_standard(standard);
    if (entry < 0) {
        return std::nullopt;
    }
    // Copying into a zeroed table means no read goes past the block's length; bytes beyond 36 are
    // ignored.
    uint8_t table[kCalibrationTableSize] = {};
    if (length > 0) {
        std::memcpy(table, block, length < sizeof table ? length : sizeof table);
    }
    // For "etsi" (entry 1) the level is at 1 * 12 + 8 = 20, so it is made of bytes 20 through 23.
    const uint8_t *level = table + entry * kEntrySize + kLevelOffset;
    return static_cast<unsigned>(level[0]) | static_cast<unsigned>(level[1]) << 8 |
           static_cast<unsigned>(level[2]) << 16 | static_cast<unsigned>(level[3]) << 24;
}

} // namespace kesa
