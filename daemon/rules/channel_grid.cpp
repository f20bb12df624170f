/*
 * Tests whether a frequency lies on the band's grid; freq_min alone passes even when step is 0.
 */
#include "rules/channel_grid.h"

namespace kesa {

bool frequency_on_grid(uint32_t khz, uint32_t freq_min, uint32_t freq_max, uint32_t step) {
    if (khz == freq_min) {
        return true;
    }
    if (step == 0 || khz < freq_min || khz > freq_max) {
        return false;
    }
    // For example, with freq_min 87500 and step 100, 87600 leaves remainder 0 and passes, while
    // 87650 fails.
    return (khz - freq_min) % step == 0;
}

} // namespace kesa
