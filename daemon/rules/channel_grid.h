/* The channel grid of a band: which frequencies the transmitter may be tuned to. */
#ifndef KESA_CHANNEL_GRID_H
#define KESA_CHANNEL_GRID_H

#include <cstdint>

namespace kesa {

/* True when khz equals freq_min, or freq_min + k * step for some k >= 1 not above freq_max. */
bool frequency_on_grid(uint32_t khz, uint32_t freq_min, uint32_t freq_max, uint32_t step);

} // namespace kesa

#endif
