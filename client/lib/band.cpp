#include "band.h"

#include <algorithm>

namespace kesaclient {

namespace {

// Whether the band holds any frequency at all (an unread status has 0..0 with step 0, which
// holds 0 only and has no grid).
bool band_is_empty(const DeviceStatus &status) {
    return status.freq_min > status.freq_max;
}

std::int64_t held_in_band(const DeviceStatus &status, std::int64_t khz) {
    return std::clamp<std::int64_t>(khz, status.freq_min, status.freq_max);
}

} // namespace

std::uint32_t step_frequency(const DeviceStatus &status, std::uint32_t khz, int steps) {
    if (band_is_empty(status)) {
        return khz;
    }
    const std::int64_t moved =
        static_cast<std::int64_t>(khz) + static_cast<std::int64_t>(steps) * status.freq_step;
    return static_cast<std::uint32_t>(held_in_band(status, moved));
}

std::uint32_t nearest_on_grid(const DeviceStatus &status, std::uint32_t khz) {
    if (band_is_empty(status)) {
        return khz;
    }
    const std::int64_t held = held_in_band(status, khz);
    if (status.freq_step == 0) {
        return static_cast<std::uint32_t>(held);
    }
    const std::int64_t step = status.freq_step;
    const std::int64_t offset = held - status.freq_min;
    /* Rounds half up: an offset exactly between two grid points goes to the upper one. */
    std::int64_t point = status.freq_min + (offset + step / 2) / step * step;
    if (point > status.freq_max) {
        point -= step; /* the top of the band is off the grid: the highest point below it */
    }
    return static_cast<std::uint32_t>(point);
}

} // namespace kesaclient
