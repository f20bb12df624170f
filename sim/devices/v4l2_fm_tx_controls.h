// The controls of the emulated FM transmitter, with a real transmitter's typical ranges.
#pragma once

#include "v4l2_control.h"

#include <cstdint>
#include <vector>

namespace sim {

// Control descriptions as a driver declares them: a boolean, an integer range with its step,
// a string of 0..`maximum` characters whose length is a multiple of `step`.
V4l2Control boolean_control(std::uint32_t id, const char *name, std::int64_t default_value);
V4l2Control integer_control(std::uint32_t id, const char *name, std::int64_t minimum,
                            std::int64_t maximum, std::uint64_t step, std::int64_t default_value);
V4l2Control text_control(std::uint32_t id, const char *name, std::int64_t maximum,
                         std::uint64_t step);

// The transmitter's controls, named as the kernel names the standard ones:
//  - V4L2_CID_AUDIO_MUTE "Mute": boolean, default 0;
//  - V4L2_CID_RDS_TX_PI "RDS Program ID": 0..0xffff, default 0;
//  - V4L2_CID_RDS_TX_PS_NAME "RDS PS Name": string of 0..96 characters in steps of 8, as an
//    I2C transmitter declares it (receivers scroll station names of 8 x N characters);
//  - V4L2_CID_RDS_TX_RADIO_TEXT "RDS Radio Text": string of 0..64 characters in steps of 32
//    (2A groups);
//  - V4L2_CID_PILOT_TONE_ENABLED "Pilot Tone Feature Enabled": boolean, default 1;
//  - V4L2_CID_PILOT_TONE_DEVIATION "Pilot Tone Deviation": 0..90000 Hz step 10, default 6750;
//  - V4L2_CID_PILOT_TONE_FREQUENCY "Pilot Tone Frequency": 0..19000 Hz step 10, default 19000;
//  - V4L2_CID_TUNE_PREEMPHASIS "Pre-Emphasis": menu 0 none, 1 50 us, 2 75 us; default 1;
//  - V4L2_CID_TUNE_POWER_LEVEL "Tune Power Level": 88..120 dBuV step 1, default 120;
//  - V4L2_CID_TUNE_ANTENNA_CAPACITOR "Tune Antenna Capacitor": 0..191 step 1, default 0
//    (0: tuned automatically).
// Controls whose id is in `missing` are left out.
std::vector<V4l2Control> fm_tx_controls(const std::vector<std::uint32_t> &missing = {});

} // namespace sim
