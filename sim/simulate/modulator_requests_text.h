// The requests a V4L2 modulator received, in words for the narration.
#pragma once

#include <string>

#include "devices/v4l2_request_record.h"

namespace simulate {

// One request the modulator received, or "" for a query that changes nothing:
// "frequency 95.0 MHz", "Mute=1", "RDS PS Name=\"KESA    \"", "sub-carriers stereo rds",
// with " failed (reason)" when the modulator refused it. `low_units`: frequencies count in
// 62.5 Hz, otherwise in 62.5 kHz.
std::string describe_modulator_request(const sim::V4l2RequestRecord &request, bool low_units);

// A control and its value: "Tune Power Level=120", "RDS PS Name=\"KESA    \"".
std::string control_setting(std::uint32_t id, const sim::V4l2Value &value);

// A frequency in the modulator's units as "95.0 MHz".
std::string modulator_mhz(std::uint32_t units, bool low_units);

} // namespace simulate
