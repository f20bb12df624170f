/*
 * Reads the calibrated transmit power for a regulatory standard from the "kesa_pwl" calibration
 * block. The block is copied into a zero-filled table of three 12-byte entries, one per standard.
 * Each entry holds a little-endian 32-bit level at offset 8, and every failure gives 0.
 */
#include "calibration.h"

#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <memory>

#include "blox.h"

namespace {

struct StoreClose {
    void operator()(blox_handle *store) const { blox_finish(store); }
};

struct BufferFree {
    void operator()(void *buffer) const { std::free(buffer); }
};

constexpr size_t kEntrySize = 12;
constexpr size_t kLevelOffset = 8;
constexpr size_t kTableSize = 3 * kEntrySize;

/* Entry index of a standard name, or -1 when the name is none of the three. */
int entry_of_standard(const char *standard) {
    // Only the prefix is compared, so any name starting with "fcc", "etsi" or "anfr" selects that
    // entry.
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

unsigned power_level_from_block(const uint8_t *block, size_t length, const char *standard) {
    uint8_t table[kTableSize] = {};
    // At most kTableSize bytes are copied and the rest stay zero. For example, a 16-byte block
    // leaves entry 1's level bytes (20 to 23) at zero, so "etsi" reads 0.
    std::memcpy(table, block, length < kTableSize ? length : kTableSize);
    int entry = entry_of_standard(standard);
    if (entry < 0) {
        g_warning("KESA: Invalid standard\n");
        return 0;
    }
    uint32_t level;
    // Example: "etsi" is entry 1, so the level comes from bytes 1*12+8 = 20 through 23. memcpy
    // avoids an unaligned load.
    std::memcpy(&level, table + entry * kEntrySize + kLevelOffset, sizeof level);
    // Converting from little-endian makes the result match the stored byte order on any host.
    return GUINT32_FROM_LE(level);
}

unsigned read_calibrated_power(const char *standard) {
    if (standard == nullptr) {
        return 0;
    }
    blox_handle *handle = nullptr;
    if (blox_init(&handle) < 0) {
        return 0;
    }
    std::unique_ptr<blox_handle, StoreClose> store(handle);
    void *data = nullptr;
    size_t length = 0;
    // Both failure paths return 0. The store is closed by its owner on the way out.
    if (blox_read_block(store.get(), kPowerLevelBlock, &data, &length, 0) < 0) {
        g_warning("BLOX: failed to read kesa_pwl from blox\n");
        return 0;
    }
    std::unique_ptr<void, BufferFree> block(data);
    uint8_t table[kTableSize] = {};
    std::memcpy(table, block.get(), length < kTableSize ? length : kTableSize);
    // The buffer is freed and the store closed before decoding, since only the local table copy is
    // needed.
    block.reset();
    store.reset();
    return power_level_from_block(table, kTableSize, standard);
}
