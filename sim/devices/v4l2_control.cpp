/*
 * Applies a control's description to its values: the flags and element size the device reports,
 * its starting value, and the checks a client's value must pass. Each check returns the errno
 * beside the adjusted value instead of throwing, so the ioctl code can choose error_idx itself.
 */
#include "v4l2_control.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {

bool V4l2Control::is_string() const {
    return type == V4L2_CTRL_TYPE_STRING;
}

bool V4l2Control::is_class() const {
    return type == V4L2_CTRL_TYPE_CTRL_CLASS;
}

std::uint32_t V4l2Control::flags() const {
    if (is_string())
        return V4L2_CTRL_FLAG_HAS_PAYLOAD;
    if (is_class())
        return V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY;
    return 0;
}

std::uint32_t V4l2Control::elem_size() const {
    return is_string() ? static_cast<std::uint32_t>(maximum + 1) : sizeof(std::int32_t);
}

V4l2Value V4l2Control::initial_value() const {
    if (is_string())
        return std::string(static_cast<std::size_t>(minimum), ' ');
    return default_value;
}

namespace {

std::int64_t round_to_step(const V4l2Control &control, std::int64_t value) {
    std::int64_t clamped = std::clamp(value, control.minimum, control.maximum);
    auto step = static_cast<std::int64_t>(std::max<std::uint64_t>(control.step, 1));
    // Rounds half up from the minimum, and a step of 0 counts as 1. With 0..90000 and step 10,
    // 6754 gives 6750 and 6755 gives 6760.
    std::int64_t rounded = control.minimum + (clamped - control.minimum + step / 2) / step * step;
    // A maximum off the step grid: the nearest step within the range.
    return rounded > control.maximum ? rounded - step : rounded;
}

} // namespace

NumberAdjustment adjust_number(const V4l2Control &control, std::int64_t value) {
    switch (control.type) {
    case V4L2_CTRL_TYPE_INTEGER:
        return {round_to_step(control, value), 0};
    case V4L2_CTRL_TYPE_BOOLEAN:
        return {value != 0 ? 1 : 0, 0};
    case V4L2_CTRL_TYPE_MENU: {
        if (value < control.minimum || value > control.maximum)
            return {value, ERANGE};
        auto index = static_cast<std::size_t>(value);
        // An index past the end of the names is refused the same way as an empty name.
        bool offered = index < control.menu.size() && !control.menu[index].empty();
        return {value, offered ? 0 : EINVAL};
    }
    default:
        return {value, EINVAL};
    }
}

TextAdjustment read_text(const V4l2Control &control, std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return {{}, ERANGE};
    const char *characters = reinterpret_cast<const char *>(bytes.data());
    // The last byte is never read as text, so it acts as the NUL: five bytes ABCDE give ABCD.
    std::string text(characters, strnlen(characters, bytes.size() - 1));
    auto maximum = static_cast<std::size_t>(control.maximum);
    // The text is too long only when all maximum + 1 bytes hold no NUL.
    if (text.size() == maximum && bytes.size() == maximum + 1 && bytes.back() != 0)
        return {text, ERANGE};
    auto length = static_cast<std::int64_t>(text.size());
    auto step = static_cast<std::int64_t>(std::max<std::uint64_t>(control.step, 1));
    // For RDS PS Name (0..96, step 8), a 12-character text is ERANGE and a 16-character text
    // passes.
    if (length < control.minimum || length > control.maximum ||
        (length - control.minimum) % step != 0)
        return {text, ERANGE};
    return {text, 0};
}

} // namespace sim
