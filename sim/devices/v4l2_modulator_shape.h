// The kernel FM modulator drivers the emulated modulator can take the shape of, one description
// each: what the node tells about itself, how its modulator and frequency behave, and its
// controls.
#pragma once

#include "v4l2_control.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

enum class ModulatorShape {
    standard,        // an RDS transmitter with every FM_TX control (the default)
    si4713_platform, // the handset's I2C transmitter chip
    si4713_usb,      // the same chip in a USB dongle, polled, answering EBUSY now and then
    keene,           // a USB transmitter without RDS, on the air from the moment it is plugged in
    vivid,           // the kernel's test driver
    wl128x,          // a combined chip that transmits only once switched to it, one open at a time
};

// What S_MODULATOR does with the audio sub-carriers asked for.
enum class SubchannelRule {
    mono_unless_chosen,      // any of MONO|STEREO|RDS; without MONO or STEREO it modulates mono
    mono_or_stereo_required, // MONO or STEREO must be among them (EINVAL otherwise)
    exactly_stereo,          // STEREO alone gives stereo; anything else mono; no RDS
    any_subset,              // any subset of MONO|STEREO|RDS is kept as it is
    stereo_bit,              // STEREO among them gives stereo, else mono; RDS kept
};

// What the mute control does.
enum class MuteRule {
    stored,     // only kept: the carrier stays on the air
    power_down, // 1 takes the carrier off the air; writes of other controls while muted are kept
                // and reach the chip on unmute
};

// A band of ENUM_FREQ_BANDS, in kHz.
struct FrequencyBand {
    std::uint32_t low_khz;
    std::uint32_t high_khz;
    std::uint32_t modulation; // V4L2_BAND_MODULATION_...
};

struct ShapeDescription {
    ModulatorShape shape;
    const char *name;   // as scripts/simulate --modulator takes it
    const char *driver; // at most 15 characters: QUERYCAP's field holds 16 with the NUL
    const char *card;
    const char *bus_info;
    std::uint32_t device_caps;
    // Capabilities of the whole device beside device_caps (the other nodes of a multi-node
    // driver); V4L2_CAP_DEVICE_CAPS is always added.
    std::uint32_t other_node_caps;
    std::uint32_t tuner_capability; // G_MODULATOR's capability
    std::uint32_t range_low_khz;
    std::uint32_t range_high_khz;
    // ENUM_FREQ_BANDS; empty: the driver does not answer it, and the range is one band.
    std::vector<FrequencyBand> bands;
    // The frequency before the first set; 0: the bottom of the range.
    std::uint32_t first_khz;
    // A set frequency is truncated to this many kHz; 0: kept as written.
    std::uint32_t truncation_khz;
    SubchannelRule subchannels;
    MuteRule mute;
    // G_MODULATOR answers EPERM, and G_FREQUENCY and the power and pre-emphasis controls too,
    // until S_MODULATOR has switched the chip to transmit; from then on G_FREQUENCY reads 0.
    bool transmits_after_set_modulator;
    // A second descriptor gets EBUSY while the first is open.
    bool single_open;
    // Requests that reach the chip are answered EBUSY now and then (see ModulatorOptions).
    bool busy_now_and_then;
    // The output power the chip really transmits for a power control value: the value, or
    // (si4713) 0 for 0 and at least `power_floor` for any other.
    std::int64_t power_floor;
    std::vector<V4l2Control> (*controls)();
};

// The description of each shape; std::out_of_range never (every shape has one).
const ShapeDescription &shape_description(ModulatorShape shape);
// The shape named `name` ("standard", "si4713", "si4713-usb", "keene", "vivid", "wl128x").
std::optional<ModulatorShape> shape_named(std::string_view name);
// Every shape, in the order of the enumeration.
const std::vector<ModulatorShape> &all_shapes();

} // namespace sim
