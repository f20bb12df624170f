/*
 * Turns the recorded V4L2 requests a simulated modulator received into narration text.
 * describe_body chooses the words by ioctl, control ids are named from the FM transmitter control
 * table, and a failed request gets its errno text appended. Frequencies are converted from the
 * modulator's tuning units to kHz before format_mhz.
 */
#include "modulator_requests_text.h"

#include <cstring>
#include <linux/videodev2.h>

#include "devices/v4l2_fm_tx_controls.h"
#include "frequency_text.h"

namespace simulate {

namespace {

std::string control_name(std::uint32_t id) {
    // The table is built once on the first call and kept for the program's life; an id that is not
    // in it is shown by number.
    static const std::vector<sim::V4l2Control> controls = sim::fm_tx_controls();
    for (const sim::V4l2Control &control : controls) {
        if (control.id == id) {
            return control.name;
        }
    }
    return "control " + std::to_string(id);
}

std::string shown(const sim::V4l2Value &value) {
    if (const std::string *text = std::get_if<std::string>(&value)) {
        return "\"" + *text + "\"";
    }
    return std::to_string(std::get<std::int64_t>(value));
}

std::string control_settings(const sim::V4l2RequestRecord &request) {
    std::string text;
    for (std::size_t i = 0; i < request.controls.size(); ++i) {
        text += text.empty() ? "" : " ";
        // When fewer values than controls were recorded, the extra controls are shown by name
        // alone, with no value.
        text += i < request.values.size() ? control_setting(request.controls[i], request.values[i])
                                          : control_name(request.controls[i]);
    }
    return text;
}

std::string sub_carriers(std::uint32_t txsubchans) {
    std::string text = "sub-carriers";
    // Without the stereo bit it reads mono, and RDS is added independently of it.
    text += (txsubchans & V4L2_TUNER_SUB_STEREO) != 0 ? " stereo" : " mono";
    if ((txsubchans & V4L2_TUNER_SUB_RDS) != 0) {
        text += " rds";
    }
    return text;
}

std::string describe_body(const sim::V4l2RequestRecord &request, bool low_units) {
    switch (request.request) {
    case VIDIOC_S_FREQUENCY:
        return request.frequency ? "frequency " + modulator_mhz(*request.frequency, low_units)
                                 : std::string("frequency");
    case VIDIOC_S_MODULATOR:
        // A missing txsubchans counts as 0, which gives "sub-carriers mono".
        return sub_carriers(request.txsubchans.value_or(0));
    case VIDIOC_S_CTRL:
    case VIDIOC_S_EXT_CTRLS:
        return control_settings(request);
    // Other requests, such as queries, give "", and describe_modulator_request adds no failure
    // note to that.
    default:
        return "";
    }
}

} // namespace

std::string control_setting(std::uint32_t id, const sim::V4l2Value &value) {
    return control_name(id) + "=" + shown(value);
}

std::string modulator_mhz(std::uint32_t units, bool low_units) {
    // Low units are 62.5 Hz (16 to a kHz), others 62.5 kHz (125/2 kHz). 1520000 low units give
    // 1520000/16 = 95000 kHz, and 1520 high units give 1520*125/2 = 95000 kHz. The 64-bit product
    // keeps large unit counts from overflowing before the halving.
    const std::uint64_t khz = low_units ? units / 16u : std::uint64_t{units} * 125u / 2u;
    return kesaclient::format_mhz(static_cast<std::uint32_t>(khz)) + " MHz";
}

std::string describe_modulator_request(const sim::V4l2RequestRecord &request, bool low_units) {
    std::string text = describe_body(request, low_units);
    // Only a non-empty description gets the failure note, so a failed query stays silent.
    if (!text.empty() && request.error != 0) {
        text += " failed (" + std::string(std::strerror(request.error)) + ")";
    }
    return text;
}

} // namespace simulate
