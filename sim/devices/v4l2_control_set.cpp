/*
 * Keeps a device's controls in id order with their current values. The constructor adds one class
 * control per class present, sorts by id and sets each starting value. find and query look
 * controls up, while value and store go through position, which throws for an unknown id.
 */
#include "v4l2_control_set.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace sim {

namespace {

// The framework's names of the classes the emulated devices use.
const char *class_name(std::uint32_t which) {
    switch (which) {
    case V4L2_CTRL_CLASS_USER:
        return "User Controls";
    case V4L2_CTRL_CLASS_FM_TX:
        return "FM Radio Modulator Controls";
    default:
        // Any other class still gets a class control, named Controls.
        return "Controls";
    }
}

V4l2Control class_control(std::uint32_t which) {
    V4l2Control control;
    // The class's base with bit 1 set is how V4L2 numbers class controls; V4L2_CTRL_CLASS_USER | 1
    // is V4L2_CID_USER_CLASS.
    control.id = which | 1;
    control.type = V4L2_CTRL_TYPE_CTRL_CLASS;
    control.name = class_name(which);
    return control;
}

void add_class_controls(std::vector<V4l2Control> &controls) {
    std::vector<std::uint32_t> classes;
    for (const V4l2Control &control : controls)
        classes.push_back(static_cast<std::uint32_t>(V4L2_CTRL_ID2WHICH(control.id)));
    std::sort(classes.begin(), classes.end());
    // Two controls of one class give a single class control, and an empty list gives none.
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    for (std::uint32_t which : classes)
        controls.push_back(class_control(which));
}

} // namespace

V4l2ControlSet::V4l2ControlSet(std::vector<V4l2Control> controls) {
    add_class_controls(controls);
    std::sort(controls.begin(), controls.end(),
              [](const V4l2Control &a, const V4l2Control &b) { return a.id < b.id; });
    for (V4l2Control &control : controls) {
        // The initial value is taken before the move below, which would leave the control
        // moved-from if initial_value were called on it afterwards.
        V4l2Value initial = control.initial_value();
        entries_.push_back({std::move(control), std::move(initial)});
    }
}

const V4l2Control *V4l2ControlSet::find(std::uint32_t id) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [id](const Entry &entry) { return entry.control.id == id; });
    return found == entries_.end() ? nullptr : &found->control;
}

const V4l2Control *V4l2ControlSet::query(std::uint32_t id) const {
    if ((id & V4L2_CTRL_FLAG_NEXT_CTRL) == 0)
        return (id & V4L2_CTRL_FLAG_NEXT_COMPOUND) != 0 ? nullptr : find(id);
    // Both flag bits are masked off, so NEXT_CTRL | NEXT_COMPOUND enumerates as well, and starting
    // from 0 yields the lowest id in the set.
    std::uint32_t after = id & V4L2_CTRL_ID_MASK;
    // This relies on entries_ being sorted by id, so the first higher id is the next control.
    auto next = std::find_if(entries_.begin(), entries_.end(),
                             [after](const Entry &entry) { return entry.control.id > after; });
    return next == entries_.end() ? nullptr : &next->control;
}

std::size_t V4l2ControlSet::position(std::uint32_t id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].control.id == id)
            return i;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", id);
    throw std::out_of_range(std::string("sim: the device has no control 0x") + hex);
}

const V4l2Value &V4l2ControlSet::value(std::uint32_t id) const {
    return entries_[position(id)].value;
}

void V4l2ControlSet::store(std::uint32_t id, V4l2Value value) {
    entries_[position(id)].value = std::move(value);
}

} // namespace sim
