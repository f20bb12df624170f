// The requests an emulated V4L2 FM modulator's radio node answers, and the state they act on.
#pragma once

#include "ioctl_handler.h"
#include "v4l2_control_set.h"
#include "v4l2_modulator_shape.h"
#include "v4l2_request_record.h"

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace sim {

// What the modulator shows; guarded by the owner's lock while a request is answered.
struct ModulatorState {
    ModulatorState(const ShapeDescription &shape_description, V4l2ControlSet control_set)
        : shape(shape_description), controls(std::move(control_set)) {}

    const ShapeDescription &shape;
    bool low_units = true;       // V4L2_TUNER_CAP_LOW: frequencies in 62.5 Hz, else 62.5 kHz
    std::uint32_t range_low = 0; // in the units above
    std::uint32_t range_high = 0;
    std::uint32_t frequency = 0;
    std::uint32_t txsubchans = 0;
    V4l2ControlSet controls;
    std::map<std::uint32_t, int> control_failures; // a set of the control fails with the errno
    std::map<unsigned long, int> request_failures; // the request fails with the errno
    bool vanished = false;                         // every request fails with ENODEV
    bool transmitting = false; // switched to transmit (shapes that need S_MODULATOR for it)
    bool busy = false;         // answers EBUSY now and then, drawn from busy_draws
    std::minstd_rand busy_draws;
    int busy_run = 0; // EBUSY answers in a row
    std::vector<V4l2RequestRecord> requests;
};

// Answers one request on the node as a kernel transmitter driver of the state's shape with the
// control framework does: VIDIOC_QUERYCAP, G/S_MODULATOR (modulator 0), G/S_FREQUENCY
// (modulator 0, radio; a set is clamped to the range, or the band it falls in, and truncated
// as the shape does), ENUM_FREQ_BANDS where the shape has bands, QUERYCTRL, QUERY_EXT_CTRL,
// QUERYMENU, G/S_CTRL (not for strings) and G/S/TRY_EXT_CTRLS (see answer_ext_controls). Other
// requests fail with ENOTTY. A busy shape answers the requests that reach the chip with EBUSY
// now and then, never more than twice in a row.
// Fills `record` with what the request named and carried; its error is the caller's to set.
IoctlReply answer_modulator_request(ModulatorState &state, IoctlCall &call,
                                    V4l2RequestRecord &record);

} // namespace sim
