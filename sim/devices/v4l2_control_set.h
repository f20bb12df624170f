// The controls of an emulated V4L2 device with their current values.
#pragma once

#include "v4l2_control.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// A device's controls in id order, each with its current value, as the kernel's control
// framework keeps them. The class control that names a group ("User Controls", ...) is added
// for every class that has a control, as the framework adds it. Not locked: the owner guards it.
class V4l2ControlSet {
  public:
    // Takes the device's controls (without class controls); each starts at its initial value.
    explicit V4l2ControlSet(std::vector<V4l2Control> controls);

    // The control with this id; null when the device has none.
    const V4l2Control *find(std::uint32_t id) const;
    // What VIDIOC_QUERY_EXT_CTRL answers for `id` as a client passes it: without flags the
    // control with that id; with V4L2_CTRL_FLAG_NEXT_CTRL the first control with a higher id
    // (every control here is a single value, so V4L2_CTRL_FLAG_NEXT_COMPOUND alone finds
    // none). Null when there is none.
    const V4l2Control *query(std::uint32_t id) const;

    // The current value of a control the set has; throws std::out_of_range otherwise.
    const V4l2Value &value(std::uint32_t id) const;
    void store(std::uint32_t id, V4l2Value value);

  private:
    struct Entry {
        V4l2Control control;
        V4l2Value value;
    };

    // Throws std::out_of_range when the set has no control with this id.
    std::size_t position(std::uint32_t id) const;

    std::vector<Entry> entries_;
};

} // namespace sim
