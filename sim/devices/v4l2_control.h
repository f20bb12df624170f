// One control of an emulated V4L2 device and the kernel control framework's rules for its values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace sim {

// A control's value: a number for integer, boolean and menu controls, the text of a string
// control.
using V4l2Value = std::variant<std::int64_t, std::string>;

// A control as VIDIOC_QUERY_EXT_CTRL describes it. For a string control, minimum and maximum
// are lengths and the length must be minimum plus a multiple of step.
struct V4l2Control {
    std::uint32_t id = 0;
    std::uint32_t type = 0; // V4L2_CTRL_TYPE_INTEGER, _BOOLEAN, _MENU, _STRING or _CTRL_CLASS
    std::string name;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::uint64_t step = 0;
    std::int64_t default_value = 0;
    // Menu items by index; an empty name is an index the device does not offer.
    std::vector<std::string> menu;

    bool is_string() const;
    bool is_class() const;
    // V4L2_CTRL_FLAG_HAS_PAYLOAD for strings (clients pass a buffer only then), READ_ONLY and
    // WRITE_ONLY for class controls, which only name a group.
    std::uint32_t flags() const;
    // maximum + 1 for a string (room for the NUL), the size of a 32-bit value otherwise.
    std::uint32_t elem_size() const;
    // A new control's value: the default number, or `minimum` spaces for a string.
    V4l2Value initial_value() const;
};

// The value a number control takes when a client sets `value`, or the errno that refuses it:
// integers are clamped to the range and rounded to the nearest step from the minimum,
// booleans become 0 or 1, a menu index outside the range is ERANGE and one the device does
// not offer EINVAL. Strings and class controls are EINVAL.
struct NumberAdjustment {
    std::int64_t value = 0;
    int error = 0;
};
NumberAdjustment adjust_number(const V4l2Control &control, std::int64_t value);

// The text a client passes for a string control, or the errno that refuses it. `bytes` are the
// first min(size, maximum + 1) bytes at the control's pointer, `size` being what the client
// says its buffer holds. Refused with ERANGE: no bytes at all, a text longer than the maximum
// (no NUL within maximum + 1 bytes), shorter than the minimum, or whose length is not the
// minimum plus a multiple of the step. As in the kernel, the last byte counts as the NUL when
// no earlier one ends a shorter buffer.
struct TextAdjustment {
    std::string text;
    int error = 0;
};
TextAdjustment read_text(const V4l2Control &control, std::span<const std::uint8_t> bytes);

} // namespace sim
