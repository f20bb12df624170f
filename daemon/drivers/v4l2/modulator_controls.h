/* The modulator's controls that the daemon uses, as the driver describes them (range, step,
 * default, string lengths), found once at start. */
#ifndef KESA_MODULATOR_CONTROLS_H
#define KESA_MODULATOR_CONTROLS_H

#include <linux/videodev2.h>

#include <array>
#include <cstdint>
#include <optional>

#include "drivers/v4l2/modulator_node.h"

namespace kesa {

enum class ModulatorControl {
    mute,
    station_name,
    radio_text,
    programme_id,
    pilot,
    pilot_frequency,
    preemphasis,
    power,
};
inline constexpr size_t kModulatorControlCount = 8;

class ModulatorControls {
  public:
    /* Asks the node for each control; every optional one it lacks is reported in one line
     * and skipped from then on. Mute is not optional: the caller checks it. */
    void discover(const ModulatorNode &node);

    /* The driver's description; nullptr when the node lacks the control. */
    const v4l2_query_ext_ctrl *find(ModulatorControl control) const;
    static uint32_t id(ModulatorControl control);

  private:
    std::array<std::optional<v4l2_query_ext_ctrl>, kModulatorControlCount> found_;
};

} // namespace kesa

#endif
