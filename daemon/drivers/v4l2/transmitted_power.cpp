#include "drivers/v4l2/transmitted_power.h"

#include <algorithm>

namespace kesa {

namespace {

/* Drivers that transmit a level below their lowest real one as that one; a driver whose name
 * holds `driver` (the platform and the USB flavour of a chip). */
struct PowerFloor {
    std::string_view driver;
    int64_t lowest_transmitted;
};

constexpr PowerFloor kPowerFloors[] = {
    {"si4713", 88},
};

} // namespace

PowerRange transmitted_power_range(std::string_view driver, const v4l2_query_ext_ctrl &control) {
    int64_t lowest = control.minimum;
    int64_t highest = std::max(lowest, static_cast<int64_t>(control.maximum));
    for (const PowerFloor &floor : kPowerFloors) {
        if (!driver.empty() && driver.find(floor.driver) != std::string_view::npos) {
            lowest = std::clamp(floor.lowest_transmitted, lowest, highest);
        }
    }
    return {lowest, highest};
}

} // namespace kesa
