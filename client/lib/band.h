// The band's grid as clients show and change the frequency: a step up or down, and a typed
// frequency brought onto the grid.
#pragma once

#include <cstdint>

#include "device_status.h"

namespace kesaclient {

// The frequency `steps` grid steps from `khz` (negative: down), held within freq_min..freq_max.
std::uint32_t step_frequency(const DeviceStatus &status, std::uint32_t khz, int steps);

// The grid point nearest to `khz` (grid points are freq_min + n * freq_step), held within the
// band; a tie goes up.
std::uint32_t nearest_on_grid(const DeviceStatus &status, std::uint32_t khz);

} // namespace kesaclient
