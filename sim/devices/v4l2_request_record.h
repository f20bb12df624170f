// What an emulated V4L2 device records of each request it receives.
#pragma once

#include "v4l2_control.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// One request: its number and what it named, as the client passed it, and how it ended.
struct V4l2RequestRecord {
    unsigned long request = 0; // VIDIOC_...
    // The control ids it named, in the client's order, without the enumeration flags.
    std::vector<std::uint32_t> controls;
    // VIDIOC_S_CTRL, _S_EXT_CTRLS, _TRY_EXT_CTRLS: each control's value as the client passed it
    // (a string up to its NUL), in the order of `controls`; shorter when reading stopped at a
    // control that was refused.
    std::vector<V4l2Value> values;
    // VIDIOC_S_FREQUENCY: the frequency asked for; VIDIOC_G_FREQUENCY: the one answered.
    std::optional<std::uint32_t> frequency;
    // VIDIOC_S_MODULATOR: the audio sub-carriers asked for.
    std::optional<std::uint32_t> txsubchans;
    // The errno it failed with; 0 when it succeeded.
    int error = 0;
};

} // namespace sim
