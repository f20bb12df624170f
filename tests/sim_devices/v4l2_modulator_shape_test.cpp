// The emulated modulator in the shape of each kernel driver: what it tells of itself, how its
// modulator, frequency and controls behave, and the refusals each driver has.
#include "v4l2_modulator.h"
#include "testbed.h"
#include "base/wait_until.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using sim::ModulatorShape;

// One kHz is 16 units of 62.5 Hz, so kMhz is 16000; 100 MHz + 5 kHz is 1600000 + 80 = 1600080
// units.
constexpr std::uint32_t kKhz = 16; // 62.5 Hz units
constexpr std::uint32_t kMhz = 1000 * kKhz;

// An ioctl's errno; 0 when it succeeded.
template <class T> int request(const Fd &node, unsigned long number, T &argument) {
    // errno is cleared first so the result reflects this call only.
    errno = 0;
    return ioctl(node.get(), number, &argument) == 0 ? 0 : errno;
}

// A control as QUERY_EXT_CTRL describes it.
struct ControlRange {
    std::uint32_t id;
    std::int64_t minimum;
    std::int64_t maximum;
    std::uint64_t step;
    std::int64_t default_value;
};

// A set the driver refuses, and with which errno.
struct Refusal {
    std::uint32_t id;
    std::int32_t value;
    int error;
};

// Sub-carriers asked for, and what the driver modulates (0: refused with EINVAL).
struct Subchannels {
    std::uint32_t asked;
    std::uint32_t modulated;
};

// One row per modulator shape with everything its tests expect; an empty vector makes the matching
// loop check nothing.
struct ShapeCase {
    const char *name;
    ModulatorShape shape;
    std::uint32_t device_caps;
    std::uint32_t capabilities; // without V4L2_CAP_DEVICE_CAPS
    // Compared with the capability field that G_MODULATOR returns.
    std::uint32_t tuner_capability;
    std::uint32_t range_low;
    std::uint32_t range_high;
    std::uint32_t first_frequency; // what G_FREQUENCY reads before any set
    std::uint32_t asked_frequency;
    std::uint32_t tuned_frequency; // what the set leaves
    // Checked in order on one node, so each set follows the one before.
    std::vector<Subchannels> subchannels;
    std::vector<ControlRange> controls;
    // Control ids that QUERY_EXT_CTRL must answer with EINVAL.
    std::vector<std::uint32_t> absent;
    std::vector<Refusal> refusals;
    // The mute control's value right after the modulator is created.
    bool muted_at_plug;
};

void PrintTo(const ShapeCase &row, std::ostream *out) {
    *out << row.name;
}

constexpr std::uint32_t kMono = V4L2_TUNER_SUB_MONO;
constexpr std::uint32_t kStereo = V4L2_TUNER_SUB_STEREO;
constexpr std::uint32_t kRds = V4L2_TUNER_SUB_RDS;
// The tuner capability of the RDS shapes; vivid adds FREQ_BANDS to it.
constexpr std::uint32_t kRdsTuner =
    V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS | V4L2_TUNER_CAP_RDS_CONTROLS;
constexpr std::uint32_t kRdsCaps = V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT;

// Shared by both si4713 shapes; the text controls' maximum and step bound the string lengths that
// ShapeTexts tries.
const std::vector<ControlRange> kSi4713Controls = {
    {V4L2_CID_AUDIO_MUTE, 0, 1, 1, 1},
    {V4L2_CID_TUNE_POWER_LEVEL, 0, 120, 1, 88},
    {V4L2_CID_RDS_TX_PS_NAME, 0, 96, 8, 0},
    {V4L2_CID_RDS_TX_RADIO_TEXT, 0, 384, 32, 0},
    {V4L2_CID_TUNE_PREEMPHASIS, 0, 2, 1, V4L2_PREEMPHASIS_50_uS},
    {V4L2_CID_PILOT_TONE_ENABLED, 0, 1, 1, 1},
    {V4L2_CID_TUNE_ANTENNA_CAPACITOR, 0, 191, 1, 0},
    {V4L2_CID_AUDIO_LIMITER_ENABLED, 0, 1, 1, 1},
    {V4L2_CID_AUDIO_COMPRESSION_ENABLED, 0, 1, 1, 1},
    {V4L2_CID_RDS_TX_PTY, 0, 31, 1, 0},
};
// Asking for RDS without mono or stereo is refused with EINVAL; the other two pass through as
// asked.
const std::vector<Subchannels> kMonoOrStereoRequired = {
    {kStereo | kRds, kStereo | kRds}, {kMono, kMono}, {kRds, 0}};

// The tuning columns encode each driver's rounding: standard and keene keep 100 MHz + 5 kHz,
// si4713 drops it to 100 MHz, si4713_usb takes 99 MHz + 999 kHz to 99 MHz + 990 kHz, and vivid
// moves 60 MHz to 64 MHz. Asked for RDS alone, standard and wl128x modulate mono plus RDS and
// vivid keeps RDS. keene, with no RDS, turns stereo plus RDS into mono.
const ShapeCase kShapes[] = {
    {"standard",
     ModulatorShape::standard,
     kRdsCaps,
     kRdsCaps,
     kRdsTuner,
     76 * kMhz,
     108 * kMhz,
     76 * kMhz,
     100 * kMhz + 5 * kKhz,
     100 * kMhz + 5 * kKhz,
     {{kStereo | kRds, kStereo | kRds}, {kRds, kMono | kRds}},
     {{V4L2_CID_AUDIO_MUTE, 0, 1, 1, 0}, {V4L2_CID_TUNE_POWER_LEVEL, 88, 120, 1, 120}},
     {},
     {},
     false},
    {"si4713",
     ModulatorShape::si4713_platform,
     kRdsCaps,
     kRdsCaps,
     kRdsTuner,
     76 * kMhz,
     108 * kMhz,
     88 * kMhz,
     100 * kMhz + 5 * kKhz,
     100 * kMhz,
     kMonoOrStereoRequired,
     kSi4713Controls,
     {},
     {},
     true},
    {"si4713_usb",
     ModulatorShape::si4713_usb,
     kRdsCaps,
     kRdsCaps,
     kRdsTuner,
     76 * kMhz,
     108 * kMhz,
     88 * kMhz,
     99 * kMhz + 999 * kKhz,
     99 * kMhz + 990 * kKhz,
     kMonoOrStereoRequired,
     kSi4713Controls,
     {},
     {},
     true},
    {"keene",
     ModulatorShape::keene,
     V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
     V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
     V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO,
     76 * kMhz,
     108 * kMhz,
     95 * kMhz + 160 * kKhz,
     100 * kMhz + 5 * kKhz,
     100 * kMhz + 5 * kKhz,
     {{kStereo, kStereo}, {kStereo | kRds, kMono}, {kMono, kMono}},
     {{V4L2_CID_AUDIO_MUTE, 0, 1, 1, 0},
      {V4L2_CID_TUNE_POWER_LEVEL, 84, 118, 1, 118},
      {V4L2_CID_TUNE_PREEMPHASIS, 0, 2, 1, V4L2_PREEMPHASIS_50_uS},
      {V4L2_CID_AUDIO_COMPRESSION_GAIN, -15, 18, 3, 0}},
     {V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_RDS_TX_RADIO_TEXT, V4L2_CID_RDS_TX_PI,
      V4L2_CID_PILOT_TONE_ENABLED},
     {{V4L2_CID_TUNE_PREEMPHASIS, V4L2_PREEMPHASIS_DISABLED, EINVAL}},
     false},
    {"vivid",
     ModulatorShape::vivid,
     kRdsCaps,
     0,
     kRdsTuner | V4L2_TUNER_CAP_FREQ_BANDS,
     520 * kKhz,
     108 * kMhz,
     520 * kKhz,
     60 * kMhz,
     64 * kMhz,
     {{kStereo | kRds, kStereo | kRds}, {kRds, kRds}, {kMono | kStereo, kMono | kStereo}},
     {{V4L2_CID_AUDIO_MUTE, 0, 1, 1, 0},
      {V4L2_CID_RDS_TX_PS_NAME, 0, 8, 8, 0},
      {V4L2_CID_RDS_TX_RADIO_TEXT, 0, 128, 64, 0},
      {V4L2_CID_RDS_TX_PI, 0, 0xffff, 1, 0x8088},
      {V4L2_CID_RDS_TX_PTY, 0, 31, 1, 3}},
     {V4L2_CID_TUNE_POWER_LEVEL, V4L2_CID_TUNE_PREEMPHASIS, V4L2_CID_PILOT_TONE_ENABLED},
     {},
     false},
    {"wl128x",
     ModulatorShape::wl128x,
     V4L2_CAP_TUNER | V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
     V4L2_CAP_TUNER | V4L2_CAP_RADIO | V4L2_CAP_MODULATOR,
     V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS,
     87500 * kKhz,
     108 * kMhz,
     87500 * kKhz,
     100 * kMhz,
     100 * kMhz,
     {{kStereo | kRds, kStereo | kRds}, {kMono, kMono}, {kRds, kMono | kRds}},
     {{V4L2_CID_AUDIO_MUTE, 0, 1, 1, 1},
      {V4L2_CID_TUNE_POWER_LEVEL, 91, 122, 1, 122},
      {V4L2_CID_TUNE_PREEMPHASIS, 0, 2, 1, V4L2_PREEMPHASIS_50_uS}},
     {V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_RDS_TX_RADIO_TEXT},
     {},
     true},
};

// Shapes that transmit only once S_MODULATOR switched them are switched first.
class Shapes : public testing::TestWithParam<ShapeCase> {
  protected:
    // A failed open ends each test here before any request is made.
    void SetUp() override { ASSERT_TRUE(node.valid()); }
    // Only wl128x needs switching: before it, G_MODULATOR answers EPERM and power sets are
    // refused.
    bool needs_switching() const { return GetParam().shape == ModulatorShape::wl128x; }
    void switch_to_transmit() {
        v4l2_modulator stereo{};
        stereo.txsubchans = kStereo;
        ASSERT_EQ(request(node, VIDIOC_S_MODULATOR, stereo), 0);
    }
    // Turns off the occasional EBUSY answers, seen in the Si4713UsbShape test, so every request
    // here gets a determined answer.
    static sim::ModulatorOptions quiet(ModulatorShape shape) {
        sim::ModulatorOptions options = sim::ModulatorOptions::shaped(shape);
        options.busy_now_and_then = false;
        return options;
    }

    sim::Testbed testbed;
    // Members are built in order: the testbed, then the modulator at index 0, then the read-write
    // open of its node.
    sim::V4l2Modulator modulator{testbed, 0, quiet(GetParam().shape)};
    Fd node{"/dev/radio0", O_RDWR};
};

TEST_P(Shapes, DescribesItselfAsItsDriverDoes) {
    const ShapeCase &row = GetParam();
    v4l2_capability capability{};
    ASSERT_EQ(request(node, VIDIOC_QUERYCAP, capability), 0);
    EXPECT_EQ(capability.device_caps, row.device_caps);
    // vivid's row leaves capabilities at 0, and there the test only requires bits beyond
    // device_caps and V4L2_CAP_DEVICE_CAPS; other rows must match exactly with DEVICE_CAPS added.
    if (row.capabilities != 0) {
        EXPECT_EQ(capability.capabilities, row.capabilities | V4L2_CAP_DEVICE_CAPS);
    } else {
        EXPECT_NE(capability.capabilities & ~(row.device_caps | V4L2_CAP_DEVICE_CAPS), 0u);
    }

    v4l2_modulator info{};
    // wl128x is checked for the EPERM and has its frequency read before switching, because a
    // transmitting wl128x reads frequency 0.
    if (needs_switching()) {
        EXPECT_EQ(request(node, VIDIOC_G_MODULATOR, info), EPERM);
        v4l2_frequency before{};
        before.type = V4L2_TUNER_RADIO;
        ASSERT_EQ(request(node, VIDIOC_G_FREQUENCY, before), 0);
        EXPECT_EQ(before.frequency, row.first_frequency);
        switch_to_transmit();
    }
    ASSERT_EQ(request(node, VIDIOC_G_MODULATOR, info), 0);
    EXPECT_EQ(info.capability, row.tuner_capability);
    EXPECT_EQ(info.rangelow, row.range_low);
    EXPECT_EQ(info.rangehigh, row.range_high);
    if (!needs_switching()) {
        v4l2_frequency first{};
        first.type = V4L2_TUNER_RADIO;
        ASSERT_EQ(request(node, VIDIOC_G_FREQUENCY, first), 0);
        EXPECT_EQ(first.frequency, row.first_frequency);
    }
    // Read from the emulation rather than through the node, so it shows the state straight after
    // creation.
    EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), row.muted_at_plug ? 1 : 0);
}

TEST_P(Shapes, ModulatesTheSubchannelsItsRuleGives) {
    // Cases run in order on the same node; a refused one is only checked for EINVAL, since there
    // is no modulated value to compare.
    for (const Subchannels &case_ : GetParam().subchannels) {
        v4l2_modulator asked{};
        asked.txsubchans = case_.asked;
        if (case_.modulated == 0) {
            EXPECT_EQ(request(node, VIDIOC_S_MODULATOR, asked), EINVAL) << case_.asked;
            continue;
        }
        ASSERT_EQ(request(node, VIDIOC_S_MODULATOR, asked), 0) << case_.asked;
        EXPECT_EQ(modulator.txsubchans(), case_.modulated) << case_.asked;
    }
}

TEST_P(Shapes, TunesAsItsDriverRoundsAndReadsBack) {
    const ShapeCase &row = GetParam();
    v4l2_frequency asked{};
    asked.type = V4L2_TUNER_RADIO;
    asked.frequency = row.asked_frequency;
    ASSERT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), 0);
    // The stored frequency is read from the emulation, so a wl128x set before switching is still
    // checked; through the node it then reads 0 once transmitting.
    EXPECT_EQ(modulator.frequency(), row.tuned_frequency);
    if (needs_switching()) {
        switch_to_transmit();
        v4l2_frequency read{};
        read.type = V4L2_TUNER_RADIO;
        ASSERT_EQ(request(node, VIDIOC_G_FREQUENCY, read), 0);
        EXPECT_EQ(read.frequency, 0u) << "a transmitting wl128x reads 0";
    }
}

TEST_P(Shapes, HasItsDriversControlsAndRefusals) {
    const ShapeCase &row = GetParam();
    // wl128x is switched first because it refuses power and preemphasis sets until it transmits.
    if (needs_switching())
        switch_to_transmit();
    for (const ControlRange &expected : row.controls) {
        v4l2_query_ext_ctrl query{};
        query.id = expected.id;
        ASSERT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, query), 0) << std::hex << expected.id;
        EXPECT_EQ(query.minimum, expected.minimum) << std::hex << expected.id;
        EXPECT_EQ(query.maximum, expected.maximum) << std::hex << expected.id;
        EXPECT_EQ(query.step, expected.step) << std::hex << expected.id;
        EXPECT_EQ(query.default_value, expected.default_value) << std::hex << expected.id;
    }
    for (std::uint32_t id : row.absent) {
        v4l2_query_ext_ctrl query{};
        query.id = id;
        EXPECT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, query), EINVAL) << std::hex << id;
    }
    for (const Refusal &refusal : row.refusals) {
        // A refusal must leave the stored value as it was; keene's row refuses
        // V4L2_PREEMPHASIS_DISABLED even though its range starts at 0.
        std::int64_t before = modulator.value(refusal.id);
        v4l2_control set{refusal.id, refusal.value};
        EXPECT_EQ(request(node, VIDIOC_S_CTRL, set), refusal.error) << std::hex << refusal.id;
        EXPECT_EQ(modulator.value(refusal.id), before);
    }
}

// Each row's name becomes the test suffix.
INSTANTIATE_TEST_SUITE_P(Modulator, Shapes, testing::ValuesIn(kShapes),
                         [](const auto &row) { return std::string(row.param.name); });

// A string control of `text` through S_EXT_CTRLS; its errno.
int set_text(const Fd &node, std::uint32_t id, std::string text) {
    v4l2_ext_control control{};
    control.id = id;
    control.size = static_cast<std::uint32_t>(text.size() + 1);
    control.string = text.data();
    v4l2_ext_controls controls{};
    controls.which = V4L2_CTRL_WHICH_CUR_VAL;
    controls.count = 1;
    controls.controls = &control;
    return request(node, VIDIOC_S_EXT_CTRLS, controls);
}

struct TextCase {
    const char *name;
    ModulatorShape shape;
    std::uint32_t id;
    std::size_t length;
    int error;
};

void PrintTo(const TextCase &row, std::ostream *out) {
    *out << row.name;
}

class ShapeTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ShapeTexts, LengthsAreThoseTheDriverAllows) {
    const TextCase &row = GetParam();
    sim::Testbed testbed;
    // Each case builds its own testbed and modulator; on success the emulation holds the text, on
    // refusal it holds none.
    sim::V4l2Modulator modulator(testbed, 0, sim::ModulatorOptions::shaped(row.shape));
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    std::string text(row.length, 'K');
    EXPECT_EQ(set_text(node, row.id, text), row.error);
    EXPECT_EQ(modulator.text(row.id), row.error == 0 ? text : "");
}

// Lengths follow each control's maximum and step. si4713's name allows 0 to 96 in steps of 8, so
// 12 is off the step, and its text steps by 32, so 48 fails. vivid's name tops out at 8, so 16 is
// over, and its text steps by 64, so 32 fails.
INSTANTIATE_TEST_SUITE_P(
    Modulator, ShapeTexts,
    testing::Values(
        TextCase{"si4713_name_of_96", ModulatorShape::si4713_platform, V4L2_CID_RDS_TX_PS_NAME, 96,
                 0},
        TextCase{"si4713_name_of_12", ModulatorShape::si4713_platform, V4L2_CID_RDS_TX_PS_NAME, 12,
                 ERANGE},
        TextCase{"si4713_text_of_384", ModulatorShape::si4713_platform, V4L2_CID_RDS_TX_RADIO_TEXT,
                 384, 0},
        TextCase{"si4713_text_of_48", ModulatorShape::si4713_platform, V4L2_CID_RDS_TX_RADIO_TEXT,
                 48, ERANGE},
        TextCase{"vivid_name_of_8", ModulatorShape::vivid, V4L2_CID_RDS_TX_PS_NAME, 8, 0},
        TextCase{"vivid_name_of_16", ModulatorShape::vivid, V4L2_CID_RDS_TX_PS_NAME, 16, ERANGE},
        TextCase{"vivid_text_of_128", ModulatorShape::vivid, V4L2_CID_RDS_TX_RADIO_TEXT, 128, 0},
        TextCase{"vivid_text_of_32", ModulatorShape::vivid, V4L2_CID_RDS_TX_RADIO_TEXT, 32,
                 ERANGE}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Si4713Shape, MuteTakesTheCarrierOffAndLowPowerGoesOutAs88) {
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0,
                                 sim::ModulatorOptions::shaped(ModulatorShape::si4713_platform));
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    // si4713 comes up muted, so nothing is on air and the transmitted power is 0.
    EXPECT_FALSE(modulator.on_air());
    EXPECT_EQ(modulator.transmitted_power(), 0);

    v4l2_control power{V4L2_CID_TUNE_POWER_LEVEL, 50};
    ASSERT_EQ(request(node, VIDIOC_S_CTRL, power), 0);
    EXPECT_EQ(modulator.transmitted_power(), 0) << "stored while muted";
    v4l2_control unmute{V4L2_CID_AUDIO_MUTE, 0};
    ASSERT_EQ(request(node, VIDIOC_S_CTRL, unmute), 0);
    EXPECT_TRUE(modulator.on_air());
    // Unmuting puts the carrier on air, and the stored level 50 goes out as 88, while G_CTRL below
    // still returns 50.
    EXPECT_EQ(modulator.transmitted_power(), 88);
    v4l2_control read{V4L2_CID_TUNE_POWER_LEVEL, 0};
    ASSERT_EQ(request(node, VIDIOC_G_CTRL, read), 0);
    EXPECT_EQ(read.value, 50) << "the control reads back what was written";

    // A power level of 0 takes the carrier off the air even though it is unmuted.
    v4l2_control off{V4L2_CID_TUNE_POWER_LEVEL, 0};
    ASSERT_EQ(request(node, VIDIOC_S_CTRL, off), 0);
    EXPECT_FALSE(modulator.on_air());
}

TEST(KeeneShape, IsOnTheAirFromThePlugIn) {
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0, sim::ModulatorOptions::shaped(ModulatorShape::keene));
    // Unlike si4713, keene is on air as soon as it exists, at power 118 and at the first frequency
    // of its row.
    EXPECT_TRUE(modulator.on_air());
    EXPECT_EQ(modulator.transmitted_power(), 118);
    EXPECT_EQ(modulator.frequency(), 95 * kMhz + 160 * kKhz);
}

TEST(Wl128xShape, RefusesPowerAndPreemphasisUntilTransmittingAndASecondOpen) {
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0, sim::ModulatorOptions::shaped(ModulatorShape::wl128x));
    Fd first("/dev/radio0", O_RDWR);
    ASSERT_TRUE(first.valid());
    v4l2_control power{V4L2_CID_TUNE_POWER_LEVEL, 100};
    // Before S_MODULATOR the power set is refused with EPERM; afterwards it is stored.
    EXPECT_EQ(request(first, VIDIOC_S_CTRL, power), EPERM);
    v4l2_modulator stereo{};
    stereo.txsubchans = kStereo;
    ASSERT_EQ(request(first, VIDIOC_S_MODULATOR, stereo), 0);
    EXPECT_EQ(request(first, VIDIOC_S_CTRL, power), 0);
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_POWER_LEVEL), 100);

    // A second open succeeds, but its requests answer EBUSY while the first descriptor is open,
    // and the first still works.
    Fd second("/dev/radio0", O_RDWR);
    ASSERT_TRUE(second.valid());
    v4l2_capability capability{};
    EXPECT_EQ(request(second, VIDIOC_QUERYCAP, capability), EBUSY);
    EXPECT_EQ(request(first, VIDIOC_QUERYCAP, capability), 0);
    first.reset();
    // The release reaches the emulation after the close, so the second descriptor is polled for up
    // to 5 seconds.
    EXPECT_TRUE(sim::wait_until(
        [&] {
            v4l2_capability again{};
            return request(second, VIDIOC_QUERYCAP, again) == 0;
        },
        5s))
        << "the node is free for the next open once the first is closed";
}

// The requests of 40 frequency sets that were answered EBUSY.
std::vector<int> busy_answers(sim::ModulatorOptions options) {
    // Each call builds a fresh testbed and modulator, so the busy pattern starts over from the
    // options' seed; the result holds the indices of the busy sets.
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0, options);
    Fd node("/dev/radio0", O_RDWR);
    std::vector<int> busy;
    for (int i = 0; i < 40; ++i) {
        v4l2_frequency asked{};
        asked.type = V4L2_TUNER_RADIO;
        asked.frequency = 100 * kMhz;
        if (request(node, VIDIOC_S_FREQUENCY, asked) == EBUSY)
            busy.push_back(i);
    }
    return busy;
}

TEST(Si4713UsbShape, AnswersEbusyNowAndThenAsItsSeedSays) {
    sim::ModulatorOptions options = sim::ModulatorOptions::shaped(ModulatorShape::si4713_usb);
    options.busy_seed = 7;
    std::vector<int> busy = busy_answers(options);
    // With seed 7 some, but fewer than 20, of the 40 sets are busy.
    EXPECT_FALSE(busy.empty());
    EXPECT_LT(busy.size(), 20u);
    // Each step checks the three indices ending at i; consecutive indices mean busy answers in a
    // row.
    for (std::size_t i = 2; i < busy.size(); ++i)
        EXPECT_FALSE(busy[i] == busy[i - 1] + 1 && busy[i - 1] == busy[i - 2] + 1)
            << "never three in a row, at " << busy[i];
    EXPECT_EQ(busy_answers(options), busy) << "the same seed, the same answers";
    options.busy_seed = 8;
    // Another seed gives a different pattern, and turning busy_now_and_then off gives no busy
    // answers at all.
    EXPECT_NE(busy_answers(options), busy);
    options.busy_now_and_then = false;
    EXPECT_TRUE(busy_answers(options).empty());
}

TEST(ShapeNames, EachShapeHasANameThatFindsIt) {
    // Every shape's name maps back to it; the hyphenated "si4713-usb" is accepted, and an unknown
    // name yields an empty optional.
    for (ModulatorShape shape : sim::all_shapes())
        EXPECT_EQ(sim::shape_named(sim::shape_description(shape).name), shape);
    EXPECT_EQ(sim::shape_named("si4713-usb"), ModulatorShape::si4713_usb);
    EXPECT_FALSE(sim::shape_named("si4712").has_value());
}

} // namespace
