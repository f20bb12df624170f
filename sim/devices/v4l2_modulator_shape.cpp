/*
 * Keeps one description per emulated modulator shape in a table built on first use. Each row gives
 * identity strings, capability bits, a frequency range, optional bands, sub-carrier and mute
 * rules, further flags and numbers, and a function that builds the shape's control list. Control
 * lists are built fresh on every call from shared pieces (pre-emphasis, the RDS flag controls), so
 * a shape can adjust its own copy. shape_description, shape_named and all_shapes each walk that
 * table linearly, so a new shape needs a new row and a larger array size.
 */
#include "v4l2_modulator_shape.h"

#include "v4l2_fm_tx_controls.h"

#include <linux/videodev2.h>

#include <array>
#include <stdexcept>

namespace sim {

namespace {

// Pre-emphasis with the items offered; an empty name is an item the driver masks (EINVAL).
V4l2Control preemphasis(bool offers_none) {
    // The menu runs from DISABLED to 75 µs in steps of 1, with 50 µs as the default, and item
    // names are indexed by menu value. With offers_none false, item 0 has an empty name, so
    // QUERYMENU for it fails with EINVAL even though the range still starts there.
    return {V4L2_CID_TUNE_PREEMPHASIS,
            V4L2_CTRL_TYPE_MENU,
            "Pre-Emphasis",
            V4L2_PREEMPHASIS_DISABLED,
            V4L2_PREEMPHASIS_75_uS,
            1,
            V4L2_PREEMPHASIS_50_uS,
            {offers_none ? "No Preemphasis" : "", "50 Microseconds", "75 Microseconds"}};
}

std::vector<V4l2Control> rds_flags() {
    // The PTY and three RDS flag controls shared by si4713 and vivid; each call returns a new
    // vector, so one shape's change of a default reaches no other shape.
    return {
        integer_control(V4L2_CID_RDS_TX_PTY, "RDS Program Type", 0, 31, 1, 0),
        boolean_control(V4L2_CID_RDS_TX_TRAFFIC_PROGRAM, "RDS Traffic Program", 0),
        boolean_control(V4L2_CID_RDS_TX_TRAFFIC_ANNOUNCEMENT, "RDS Traffic Announcement", 0),
        boolean_control(V4L2_CID_RDS_TX_MUSIC_SPEECH, "RDS Music", 1),
    };
}

std::vector<V4l2Control> standard_controls() {
    // The standard shape takes fm_tx_controls() unchanged.
    return fm_tx_controls();
}

// TUNE_POWER_LEVEL 0..120 (0: off), PS 0..96 step 8, RT 0..384 step 32, mute a power-down that
// starts on; pilot, pre-emphasis, antenna capacitor, limiter and compression.
std::vector<V4l2Control> si4713_controls() {
    std::vector<V4l2Control> controls = {
        boolean_control(V4L2_CID_AUDIO_MUTE, "Mute", 1),
        integer_control(V4L2_CID_RDS_TX_PI, "RDS Program ID", 0, 0xffff, 1, 0),
        text_control(V4L2_CID_RDS_TX_PS_NAME, "RDS PS Name", 96, 8),
        text_control(V4L2_CID_RDS_TX_RADIO_TEXT, "RDS Radio Text", 384, 32),
        boolean_control(V4L2_CID_RDS_TX_ALT_FREQS_ENABLE, "RDS Enable Alt Frequencies", 0),
        boolean_control(V4L2_CID_AUDIO_LIMITER_ENABLED, "Audio Limiter Feature Enabled", 1),
        integer_control(V4L2_CID_AUDIO_LIMITER_RELEASE_TIME, "Audio Limiter Release Time", 250,
                        102390, 50, 5010),
        integer_control(V4L2_CID_AUDIO_LIMITER_DEVIATION, "Audio Limiter Deviation", 0, 90000, 10,
                        66250),
        boolean_control(V4L2_CID_AUDIO_COMPRESSION_ENABLED, "Audio Compression Enabled", 1),
        integer_control(V4L2_CID_AUDIO_COMPRESSION_GAIN, "Audio Compression Gain", 0, 20, 1, 15),
        integer_control(V4L2_CID_AUDIO_COMPRESSION_THRESHOLD, "Audio Compression Threshold", -40, 0,
                        1, -40),
        boolean_control(V4L2_CID_PILOT_TONE_ENABLED, "Pilot Tone Feature Enabled", 1),
        integer_control(V4L2_CID_PILOT_TONE_DEVIATION, "Pilot Tone Deviation", 0, 90000, 10, 6750),
        integer_control(V4L2_CID_PILOT_TONE_FREQUENCY, "Pilot Tone Frequency", 0, 19000, 10, 19000),
        preemphasis(true),
        integer_control(V4L2_CID_TUNE_POWER_LEVEL, "Tune Power Level", 0, 120, 1, 88),
        integer_control(V4L2_CID_TUNE_ANTENNA_CAPACITOR, "Tune Antenna Capacitor", 0, 191, 1, 0),
    };
    // Both si4713 rows share this list; the RDS flags come after the chip's own controls.
    std::vector<V4l2Control> flags = rds_flags();
    controls.insert(controls.end(), flags.begin(), flags.end());
    return controls;
}

// No RDS at all; power 84..118; pre-emphasis without "off"; compression gain only.
std::vector<V4l2Control> keene_controls() {
    // Mute starts off here, and power starts at the top of its range; the compression gain is
    // signed and moves in steps of 3 from 0.
    return {
        boolean_control(V4L2_CID_AUDIO_MUTE, "Mute", 0),
        integer_control(V4L2_CID_AUDIO_COMPRESSION_GAIN, "Audio Compression Gain", -15, 18, 3, 0),
        preemphasis(false),
        integer_control(V4L2_CID_TUNE_POWER_LEVEL, "Tune Power Level", 84, 118, 1, 118),
    };
}

// PS of exactly 0 or 8 characters, RT of 0, 64 or 128; no power, pre-emphasis or pilot.
std::vector<V4l2Control> vivid_controls() {
    std::vector<V4l2Control> controls = {
        boolean_control(V4L2_CID_AUDIO_MUTE, "Mute", 0),
        integer_control(V4L2_CID_AUDIO_VOLUME, "Volume", 0, 255, 1, 200),
        integer_control(V4L2_CID_RDS_TX_PI, "RDS Program ID", 0, 0xffff, 1, 0x8088),
        text_control(V4L2_CID_RDS_TX_PS_NAME, "RDS PS Name", 8, 8),
        text_control(V4L2_CID_RDS_TX_RADIO_TEXT, "RDS Radio Text", 128, 64),
    };
    std::vector<V4l2Control> flags = rds_flags();
    // front() is PTY, the first control of rds_flags(), so only vivid's program type default
    // changes, and only in this call's copy.
    flags.front().default_value = 3;
    controls.insert(controls.end(), flags.begin(), flags.end());
    return controls;
}

// No RDS string controls (its RDS goes by write()); power 91..122.
std::vector<V4l2Control> wl128x_controls() {
    // Mute starts on, as on si4713, and power starts at its maximum of 122.
    return {
        boolean_control(V4L2_CID_AUDIO_MUTE, "Mute", 1),
        preemphasis(true),
        integer_control(V4L2_CID_TUNE_POWER_LEVEL, "Tune Power Level", 91, 122, 1, 122),
        integer_control(V4L2_CID_TUNE_ANTENNA_CAPACITOR, "Tune Antenna Capacitor", 0, 191, 1, 0),
    };
}

// The tuner capability of the standard, si4713 and vivid rows (vivid adds FREQ_BANDS). G_MODULATOR
// then replaces CAP_LOW with the state's unit choice.
constexpr std::uint32_t kStereoRds =
    V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS | V4L2_TUNER_CAP_RDS_CONTROLS;

const std::array<ShapeDescription, 6> &descriptions() {
    // A function-local static, initialised once even if several threads make the first call
    // together. The array size must equal the row count: missing rows would be default-built
    // descriptions that the lookups below also walk. Vivid's range spans all three of its bands,
    // but once bands exist a frequency set clamps to the bands alone.
    static const std::array<ShapeDescription, 6> table = {{
        {ModulatorShape::standard,
         "standard",
         "kesa-sim-fmtx",
         "Simulated FM Transmitter",
         "platform:kesa-sim-fmtx",
         V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT,
         0,
         kStereoRds,
         76000,
         108000,
         {},
         0,
         0,
         SubchannelRule::mono_unless_chosen,
         MuteRule::stored,
         false,
         false,
         false,
         0,
         standard_controls},
        {ModulatorShape::si4713_platform,
         "si4713",
         "radio-si4713",
         "Silicon Labs Si4713 Modulator",
         "platform:radio-si4713",
         V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT,
         0,
         kStereoRds,
         76000,
         108000,
         {},
         88000,
         10,
         SubchannelRule::mono_or_stereo_required,
         MuteRule::power_down,
         false,
         false,
         false,
         88,
         si4713_controls},
        {ModulatorShape::si4713_usb,
         "si4713-usb",
         "usb-si4713",
         "Si4713 FM Transmitter",
         "usb-0000:00:14.0-1",
         V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT,
         0,
         kStereoRds,
         76000,
         108000,
         {},
         88000,
         10,
         SubchannelRule::mono_or_stereo_required,
         MuteRule::power_down,
         false,
         false,
         true,
         88,
         si4713_controls},
        {ModulatorShape::keene,
         "keene",
         "radio-keene",
         "Keene FM Transmitter",
         "usb-0000:00:14.0-2",
         V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
         0,
         V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO,
         76000,
         108000,
         {},
         95160,
         0,
         SubchannelRule::exactly_stereo,
         MuteRule::stored,
         false,
         false,
         false,
         0,
         keene_controls},
        {ModulatorShape::vivid,
         "vivid",
         "vivid",
         "vivid-000",
         "platform:vivid-000",
         V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT,
         V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_VBI_CAPTURE | V4L2_CAP_TUNER |
             V4L2_CAP_RADIO | V4L2_CAP_RDS_CAPTURE | V4L2_CAP_SDR_CAPTURE | V4L2_CAP_READWRITE |
             V4L2_CAP_STREAMING,
         kStereoRds | V4L2_TUNER_CAP_FREQ_BANDS,
         520,
         108000,
         {{64000, 108000, V4L2_BAND_MODULATION_FM},
          {520, 1710, V4L2_BAND_MODULATION_AM},
          {2300, 26100, V4L2_BAND_MODULATION_AM}},
         0,
         0,
         SubchannelRule::any_subset,
         MuteRule::stored,
         false,
         false,
         false,
         0,
         vivid_controls},
        {ModulatorShape::wl128x,
         "wl128x",
         "wl128x",
         "TI WL128x FM Transmitter",
         "platform:wl128x",
         V4L2_CAP_TUNER | V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
         0,
         V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS,
         87500,
         108000,
         {},
         0,
         0,
         SubchannelRule::stereo_bit,
         MuteRule::stored,
         true,
         true,
         false,
         0,
         wl128x_controls},
    }};
    return table;
}

} // namespace

const ShapeDescription &shape_description(ModulatorShape shape) {
    // Linear search in table order; an enumerator without a row is a programming error and throws
    // rather than falling back to a default.
    for (const ShapeDescription &description : descriptions()) {
        if (description.shape == shape)
            return description;
    }
    throw std::logic_error("sim: a modulator shape without a description");
}

std::optional<ModulatorShape> shape_named(std::string_view name) {
    // Matches the row's short name exactly, case included: "si4713" finds the platform row and
    // "si4713-usb" the USB row; any other name gives nullopt.
    for (const ShapeDescription &description : descriptions()) {
        if (name == description.name)
            return description.shape;
    }
    return std::nullopt;
}

const std::vector<ModulatorShape> &all_shapes() {
    // Built once by an immediately invoked lambda, so the list keeps table order, from standard
    // first to wl128x last.
    static const std::vector<ModulatorShape> shapes = [] {
        std::vector<ModulatorShape> list;
        for (const ShapeDescription &description : descriptions())
            list.push_back(description.shape);
        return list;
    }();
    return shapes;
}

} // namespace sim
