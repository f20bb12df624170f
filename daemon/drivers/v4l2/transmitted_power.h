/* The output power levels a modulator really transmits. The power control's range is what the
 * driver accepts; some drivers send the low part of it as a higher level (the si4713 drivers
 * send 1..87 dBuV as 88, and 0 takes the carrier off the air), so the daemon keeps to the
 * levels that go out as they are written. */
#ifndef KESA_TRANSMITTED_POWER_H
#define KESA_TRANSMITTED_POWER_H

#include <linux/videodev2.h>

#include <cstdint>
#include <string_view>

namespace kesa {

struct PowerRange {
    int64_t lowest;
    int64_t highest;
};

/* The control's range, raised at the bottom to the lowest level the driver transmits as
 * written. `driver` is the name the driver gives itself; empty when it is not known. */
PowerRange transmitted_power_range(std::string_view driver, const v4l2_query_ext_ctrl &control);

} // namespace kesa

#endif
