/*
 * Builds the transmitter's control descriptions by aggregate initialisation in V4l2Control's field
 * order: id, type, name, minimum, maximum, step, default, menu. fm_tx_controls lists them and
 * drops the ids a test names. Their order here does not matter, because V4l2ControlSet sorts them
 * by id.
 */
#include "v4l2_fm_tx_controls.h"

#include <linux/videodev2.h>

#include <algorithm>

namespace sim {

namespace {

V4l2Control preemphasis() {
    // A menu of 0..2 with step 1 and default index 1. The names sit at their indices and none is
    // empty, so adjust_number offers every index in range.
    return {V4L2_CID_TUNE_PREEMPHASIS,
            V4L2_CTRL_TYPE_MENU,
            "Pre-Emphasis",
            V4L2_PREEMPHASIS_DISABLED,
            V4L2_PREEMPHASIS_75_uS,
            1,
            V4L2_PREEMPHASIS_50_uS,
            {"No Preemphasis", "50 Microseconds", "75 Microseconds"}};
}

} // namespace

V4l2Control boolean_control(std::uint32_t id, const char *name, std::int64_t default_value) {
    return {id, V4L2_CTRL_TYPE_BOOLEAN, name, 0, 1, 1, default_value, {}};
}

V4l2Control integer_control(std::uint32_t id, const char *name, std::int64_t minimum,
                            std::int64_t maximum, std::uint64_t step, std::int64_t default_value) {
    return {id, V4L2_CTRL_TYPE_INTEGER, name, minimum, maximum, step, default_value, {}};
}

V4l2Control text_control(std::uint32_t id, const char *name, std::int64_t maximum,
                         std::uint64_t step) {
    // The minimum is 0, so a new string control starts empty, and default_value goes unused for
    // strings. PS Name then takes lengths 0, 8, ... 96 in a 97-byte buffer.
    return {id, V4L2_CTRL_TYPE_STRING, name, 0, maximum, step, 0, {}};
}

std::vector<V4l2Control> fm_tx_controls(const std::vector<std::uint32_t> &missing) {
    std::vector<V4l2Control> controls = {
        boolean_control(V4L2_CID_AUDIO_MUTE, "Mute", 0),
        integer_control(V4L2_CID_RDS_TX_PI, "RDS Program ID", 0, 0xffff, 1, 0),
        text_control(V4L2_CID_RDS_TX_PS_NAME, "RDS PS Name", 96, 8),
        text_control(V4L2_CID_RDS_TX_RADIO_TEXT, "RDS Radio Text", 64, 32),
        boolean_control(V4L2_CID_PILOT_TONE_ENABLED, "Pilot Tone Feature Enabled", 1),
        integer_control(V4L2_CID_PILOT_TONE_DEVIATION, "Pilot Tone Deviation", 0, 90000, 10, 6750),
        integer_control(V4L2_CID_PILOT_TONE_FREQUENCY, "Pilot Tone Frequency", 0, 19000, 10, 19000),
        preemphasis(),
        integer_control(V4L2_CID_TUNE_POWER_LEVEL, "Tune Power Level", 88, 120, 1, 120),
        integer_control(V4L2_CID_TUNE_ANTENNA_CAPACITOR, "Tune Antenna Capacitor", 0, 191, 1, 0),
    };
    // Ids in missing that name no control here are ignored.
    std::erase_if(controls, [&](const V4l2Control &control) {
        return std::find(missing.begin(), missing.end(), control.id) != missing.end();
    });
    return controls;
}

} // namespace sim
