/*
 * Reads a standard's power level from the calibration store. It opens the store, reads the
 * kesa_pwl block and passes the block's bytes to power_level_from_block. Every failure returns 0;
 * an unread block or an unknown standard also logs a warning. The deleters release the handle and
 * the buffer on every return.
 */
#include "drivers/handset/calibration_store.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "blox.h"
#include "rules/calibration_block.h"
#include "report/report.h"

namespace kesa {

namespace {

// Closes the store handle with blox_finish.
struct StoreClose {
    void operator()(blox_handle *store) const { blox_finish(store); }
};

// The block buffer is released with free.
struct BufferFree {
    void operator()(void *buffer) const { std::free(buffer); }
};

} // namespace

unsigned read_calibrated_power(const char *standard) {
    // A null standard gives 0 without opening the store.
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
    if (blox_read_block(store.get(), kPowerLevelBlock, &data, &length, 0) < 0) {
        report::warning(text::kCalibrationNotRead);
        return 0;
    }
    std::unique_ptr<void, BufferFree> block(data);
    std::optional<unsigned> level =
        power_level_from_block(static_cast<const uint8_t *>(block.get()), length, standard);
    if (!level) {
        report::warning(text::kInvalidStandard);
        return 0;
    }
    return *level;
}

} // namespace kesa
