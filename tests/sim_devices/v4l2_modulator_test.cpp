/*
 * Exercises a simulated V4L2 FM radio modulator that a sim::Testbed exposes as a /dev/radioN node,
 * checking each ioctl reply against V4L2 conventions and against the simulator's own view of its
 * state. Every ioctl goes through `request`, which pairs the result with errno as an Answer.
 * Extended control batches are assembled with Batch. The tests then read back through
 * modulator.value, text, frequency and the log from requests(). A testbed must exist before its
 * modulator, and the modulator before the Fd for its node is built. The last suites run v4l2-ctl
 * under umockdev-wrapper against the same testbed and match its printed output.
 */
#include "v4l2_modulator.h"
#include "testbed.h"
#include "base/environment.h"
#include "base/run_tool.h"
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

// Frequencies of the default modulator, in 62.5 Hz.
constexpr std::uint32_t kMhz = 16000;
// 16000 units of 62.5 Hz make 1 MHz, so kRangeLow is 76 × 16000 = 1,216,000, the count v4l2-ctl
// prints as 1216000 (76.000000 MHz), and kRangeHigh is 1,728,000.
constexpr std::uint32_t kRangeLow = 76 * kMhz;
constexpr std::uint32_t kRangeHigh = 108 * kMhz;

// An id inside the FM TX class range that the default modulator does not define, so every request
// naming it is refused with EINVAL.
constexpr std::uint32_t kUnknownControl = V4L2_CID_FM_TX_CLASS_BASE + 0x99;

// The answer of one ioctl: its result and errno.
struct Answer {
    int result;
    int error;
};

// A success compares equal to kDone only because request stores errno 0 whenever the result is not
// negative.
constexpr Answer kDone{0, 0};
// The answer a refused ioctl gives: result -1 together with the expected errno.
Answer refused(int error) {
    return {-1, error};
}

// Lets gtest compare Answers with EXPECT_EQ; both fields must match, so a refusal carrying the
// wrong errno still fails the check.
bool operator==(const Answer &a, const Answer &b) {
    return a.result == b.result && a.error == b.error;
}

// Shows the errno as its strerror text in gtest failure messages, and 0 for success.
void PrintTo(const Answer &answer, std::ostream *out) {
    *out << "{" << answer.result << ", " << (answer.error != 0 ? std::strerror(answer.error) : "0")
         << "}";
}

template <class T> Answer request(const Fd &node, unsigned long number, T &argument) {
    // errno is cleared first and read only when ioctl returns a negative result, so a stale errno
    // from an earlier call never leaks into a successful Answer.
    errno = 0;
    // The argument goes by address, so whatever the device writes back lands in the caller's
    // struct.
    int result = ioctl(node.get(), number, &argument);
    return {result, result < 0 ? errno : 0};
}

// A batch for the extended control requests, with a buffer for each string control.
class Batch {
  public:
    // Adds a number control with no string buffer; the value defaults to 0, which a get overwrites
    // with the device's answer.
    Batch &number(std::uint32_t id, std::int32_t value = 0) {
        v4l2_ext_control control{};
        control.id = id;
        control.value = value;
        return add(control, {});
    }
    // A string control carrying `text` and its NUL, or for a get a buffer of that size.
    Batch &text(std::uint32_t id, const std::string &text) {
        return buffer(id, std::vector<char>(text.begin(), text.end()), text.size() + 1);
    }
    // A string control with `bytes` in a buffer whose size the client gives as `size`.
    Batch &buffer(std::uint32_t id, std::vector<char> bytes, std::size_t size) {
        // Pads the bytes with NULs up to `size` but never shrinks them, so nine bytes with size 9
        // carry no NUL at all, and size 0 with no bytes leaves an empty buffer.
        bytes.resize(std::max(bytes.size(), size), '\0');
        v4l2_ext_control control{};
        control.id = id;
        control.size = static_cast<std::uint32_t>(size);
        return add(control, std::move(bytes));
    }

    Answer send(const Fd &node, unsigned long number,
                std::uint32_t which = V4L2_CTRL_WHICH_CUR_VAL) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            // Only controls with a buffer get a string pointer: in v4l2_ext_control the pointer
            // shares a union with value, so setting it for a number control would overwrite the
            // value being sent.
            if (!buffers_[i].empty())
                controls_[i].string = buffers_[i].data();
        }
        // The header is rebuilt on every send, so one batch can be sent again with another ioctl
        // or `which`. What the device wrote back into values and buffers last time is what the
        // next send carries.
        header_ = {};
        header_.which = which;
        header_.count = static_cast<std::uint32_t>(controls_.size());
        // Preset so that a reply leaving error_idx untouched cannot be mistaken for a real index
        // such as 0 or the batch count.
        header_.error_idx = 0xdead;
        header_.controls = controls_.data();
        return request(node, number, header_);
    }

    // These accessors read what the device wrote back after send: error_idx, an adjusted value, or
    // the size that a too-small string buffer needed.
    std::uint32_t error_idx() const { return header_.error_idx; }
    std::int32_t value(std::size_t i) const { return controls_[i].value; }
    std::uint32_t size(std::size_t i) const { return controls_[i].size; }
    std::string text(std::size_t i) const {
        // strnlen is bounded by the buffer size, so a buffer the device left without a NUL is read
        // no further than its end.
        return std::string(buffers_[i].data(), strnlen(buffers_[i].data(), buffers_[i].size()));
    }

  private:
    Batch &add(const v4l2_ext_control &control, std::vector<char> buffer) {
        controls_.push_back(control);
        buffers_.push_back(std::move(buffer));
        return *this;
    }

    // controls_ and buffers_ are parallel: index i of each belongs to the i-th control added, and
    // an empty buffer marks a number control.
    std::vector<v4l2_ext_control> controls_;
    std::vector<std::vector<char>> buffers_;
    // Kept as a member so error_idx() can still read the reply after send returns.
    v4l2_ext_controls header_{};
};

// The tuner index stays zero, so the request names modulator 0 of radio type; a frequency of 0 is
// what a get passes in.
v4l2_frequency frequency_request(std::uint32_t frequency = 0) {
    v4l2_frequency request{};
    request.type = V4L2_TUNER_RADIO;
    request.frequency = frequency;
    return request;
}

class ModulatorTest : public testing::Test {
  protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void.
    std::uint32_t current_frequency() {
        v4l2_frequency asked = frequency_request();
        EXPECT_EQ(request(node, VIDIOC_G_FREQUENCY, asked), kDone);
        return asked.frequency;
    }
    std::int32_t control(std::uint32_t id) {
        v4l2_control asked{id, 0};
        EXPECT_EQ(request(node, VIDIOC_G_CTRL, asked), kDone);
        return asked.value;
    }

    // Members are built in declaration order: the testbed, then the modulator registered on it,
    // then node. The device therefore exists before node is built from its path, and teardown runs
    // in reverse.
    sim::Testbed testbed;
    sim::V4l2Modulator modulator{testbed};
    Fd node{"/dev/radio0", O_RDWR};
};

TEST_F(ModulatorTest, DescribesAnRdsTransmitter) {
    ASSERT_TRUE(node.valid());
    v4l2_capability capability{};
    ASSERT_EQ(request(node, VIDIOC_QUERYCAP, capability), kDone);
    // capabilities must equal the device caps plus V4L2_CAP_DEVICE_CAPS, the flag telling clients
    // that device_caps is filled in.
    EXPECT_EQ(capability.device_caps, V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT);
    EXPECT_EQ(capability.capabilities,
              V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT | V4L2_CAP_DEVICE_CAPS);

    v4l2_modulator modulator_info{};
    ASSERT_EQ(request(node, VIDIOC_G_MODULATOR, modulator_info), kDone);
    EXPECT_EQ(modulator_info.capability, V4L2_TUNER_CAP_LOW | V4L2_TUNER_CAP_STEREO |
                                             V4L2_TUNER_CAP_RDS | V4L2_TUNER_CAP_RDS_CONTROLS);
    EXPECT_EQ(modulator_info.rangelow, kRangeLow);
    EXPECT_EQ(modulator_info.rangehigh, kRangeHigh);
    EXPECT_EQ(modulator_info.txsubchans, V4L2_TUNER_SUB_MONO);
    EXPECT_EQ(modulator_info.type, V4L2_TUNER_RADIO);
    // A freshly built modulator starts at the bottom of its range.
    EXPECT_EQ(current_frequency(), kRangeLow);

    v4l2_modulator second{};
    second.index = 1;
    // Only modulator index 0 exists, so index 1 is refused with EINVAL.
    EXPECT_EQ(request(node, VIDIOC_G_MODULATOR, second), refused(EINVAL));
}

struct RangeCase {
    const char *name;
    sim::ModulatorOptions options;
    std::uint32_t range_low; // in the device's units
    std::uint32_t range_high;
    // `asked` goes to VIDIOC_S_FREQUENCY. `tuned` is what VIDIOC_G_FREQUENCY and
    // modulator.frequency() must both show afterwards, once the value is clamped into
    // range_low..range_high.
    std::uint32_t asked;
    std::uint32_t tuned;
};

// gtest prints a parameter through this overload, so failure messages name the row instead of
// dumping its bytes.
void PrintTo(const RangeCase &row, std::ostream *out) {
    *out << row.name;
}

class FrequencyRange : public testing::TestWithParam<RangeCase> {};

TEST_P(FrequencyRange, SetFrequencyIsClampedToTheRange) {
    const RangeCase &row = GetParam();
    // Builds its own testbed and modulator because each row needs options other than the fixture's
    // defaults.
    sim::Testbed testbed;
    sim::V4l2Modulator modulator(testbed, 0, row.options);
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    v4l2_modulator modulator_info{};
    ASSERT_EQ(request(node, VIDIOC_G_MODULATOR, modulator_info), kDone);
    EXPECT_EQ(modulator_info.rangelow, row.range_low);
    EXPECT_EQ(modulator_info.rangehigh, row.range_high);
    // CAP_LOW must be reported exactly when the options ask for 62.5 Hz units.
    EXPECT_EQ((modulator_info.capability & V4L2_TUNER_CAP_LOW) != 0, row.options.low_units);

    v4l2_frequency asked = frequency_request(row.asked);
    ASSERT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), kDone);
    v4l2_frequency tuned = frequency_request();
    ASSERT_EQ(request(node, VIDIOC_G_FREQUENCY, tuned), kDone);
    EXPECT_EQ(tuned.frequency, row.tuned);
    EXPECT_EQ(modulator.frequency(), row.tuned);
}

// Options take kilohertz; for example, 88000..98000 kHz become 88 × 16000 = 1,408,000 through 98 ×
// 16000 = 1,568,000 in 62.5 Hz units.
sim::ModulatorOptions range_options(std::uint32_t low_khz, std::uint32_t high_khz,
                                    bool low_units = true) {
    sim::ModulatorOptions options;
    options.range_low_khz = low_khz;
    options.range_high_khz = high_khz;
    options.low_units = low_units;
    return options;
}

// Without low units the unit is 62.5 kHz, so 76000 and 108000 kHz give 1216 and 1728, 1600 is 100
// MHz, and 1800 is clamped to 1728. The lambda names each test after its row, so row names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modulator, FrequencyRange,
    testing::Values(RangeCase{"inside", {}, kRangeLow, kRangeHigh, 100 * kMhz, 100 * kMhz},
                    RangeCase{"below", {}, kRangeLow, kRangeHigh, 1000, kRangeLow},
                    RangeCase{"above", {}, kRangeLow, kRangeHigh, 2000000, kRangeHigh},
                    RangeCase{"narrow_above", range_options(88000, 98000), 88 * kMhz, 98 * kMhz,
                              100 * kMhz, 98 * kMhz},
                    RangeCase{"kilohertz_units_inside", range_options(76000, 108000, false), 1216,
                              1728, 1600, 1600},
                    RangeCase{"kilohertz_units_above", range_options(76000, 108000, false), 1216,
                              1728, 1800, 1728}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ModulatorTest, FrequencyOfAnotherModulatorOrTypeIsRefused) {
    ASSERT_TRUE(node.valid());
    // A modulator other than 0, or a type other than radio, is refused with EINVAL for both set
    // and get, and the stored frequency stays at kRangeLow.
    v4l2_frequency other_modulator = frequency_request(100 * kMhz);
    other_modulator.tuner = 1;
    EXPECT_EQ(request(node, VIDIOC_S_FREQUENCY, other_modulator), refused(EINVAL));
    v4l2_frequency television = frequency_request(100 * kMhz);
    television.type = V4L2_TUNER_ANALOG_TV;
    EXPECT_EQ(request(node, VIDIOC_S_FREQUENCY, television), refused(EINVAL));
    v4l2_frequency read_other = frequency_request();
    read_other.tuner = 1;
    EXPECT_EQ(request(node, VIDIOC_G_FREQUENCY, read_other), refused(EINVAL));
    EXPECT_EQ(modulator.frequency(), kRangeLow);
}

TEST_F(ModulatorTest, SubchannelsAreKeptAndUnencodableOnesRefused) {
    ASSERT_TRUE(node.valid());
    v4l2_modulator stereo{};
    stereo.txsubchans = V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS;
    ASSERT_EQ(request(node, VIDIOC_S_MODULATOR, stereo), kDone);
    v4l2_modulator shown{};
    ASSERT_EQ(request(node, VIDIOC_G_MODULATOR, shown), kDone);
    EXPECT_EQ(shown.txsubchans, V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS);

    v4l2_modulator bilingual{};
    // LANG1 is not a subchannel this modulator encodes; the refusal leaves the stereo and RDS
    // setting in place.
    bilingual.txsubchans = V4L2_TUNER_SUB_LANG1;
    EXPECT_EQ(request(node, VIDIOC_S_MODULATOR, bilingual), refused(EINVAL));
    EXPECT_EQ(modulator.txsubchans(), V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS);

    v4l2_modulator rds_only{};
    rds_only.txsubchans = V4L2_TUNER_SUB_RDS;
    // RDS alone is accepted, and the simulator stores it with MONO added.
    ASSERT_EQ(request(node, VIDIOC_S_MODULATOR, rds_only), kDone);
    EXPECT_EQ(modulator.txsubchans(), V4L2_TUNER_SUB_MONO | V4L2_TUNER_SUB_RDS);
}

// Every control id VIDIOC_QUERY_EXT_CTRL enumerates with V4L2_CTRL_FLAG_NEXT_CTRL.
std::vector<std::uint32_t> enumerate(const Fd &node) {
    std::vector<std::uint32_t> ids;
    v4l2_query_ext_ctrl query{};
    // Starting from just the NEXT_CTRL flag asks for the first control. Each reply overwrites
    // query.id with the id it found, and OR-ing the flag back in asks for the one after it.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // The walk ends at the first refusal, which marks the end of the list, and stops at 64 ids so
    // a device that never refuses cannot loop forever.
    while (request(node, VIDIOC_QUERY_EXT_CTRL, query) == kDone && ids.size() < 64) {
        ids.push_back(query.id);
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return ids;
}

// The nine FM TX controls, listed in the order enumeration must return them, since ControlSets
// compares whole vectors.
const std::vector<std::uint32_t> kFmTxControls = {
    V4L2_CID_RDS_TX_PI,          V4L2_CID_RDS_TX_PS_NAME,       V4L2_CID_RDS_TX_RADIO_TEXT,
    V4L2_CID_PILOT_TONE_ENABLED, V4L2_CID_PILOT_TONE_DEVIATION, V4L2_CID_PILOT_TONE_FREQUENCY,
    V4L2_CID_TUNE_PREEMPHASIS,   V4L2_CID_TUNE_POWER_LEVEL,     V4L2_CID_TUNE_ANTENNA_CAPACITOR,
};

struct ControlSetCase {
    const char *name;
    // `missing` holds the ids removed through options.missing_controls; `enumerated` is the full
    // expected enumeration, in order.
    std::vector<std::uint32_t> missing;
    std::vector<std::uint32_t> enumerated;
};

void PrintTo(const ControlSetCase &row, std::ostream *out) {
    *out << row.name;
}

class ControlSets : public testing::TestWithParam<ControlSetCase> {};

TEST_P(ControlSets, EnumerationListsThePresentControlsUnderTheirClasses) {
    const ControlSetCase &row = GetParam();
    sim::Testbed testbed;
    sim::ModulatorOptions options;
    options.missing_controls = row.missing;
    sim::V4l2Modulator modulator(testbed, 0, options);
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(enumerate(node), row.enumerated);
    // Each removed id must be unknown on every path: the extended query, the single get, and the
    // simulator's own value(), which throws std::out_of_range.
    for (std::uint32_t id : row.missing) {
        v4l2_query_ext_ctrl query{};
        query.id = id;
        EXPECT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, query), refused(EINVAL)) << std::hex << id;
        v4l2_control single{id, 0};
        EXPECT_EQ(request(node, VIDIOC_G_CTRL, single), refused(EINVAL)) << std::hex << id;
        EXPECT_THROW(modulator.value(id), std::out_of_range);
    }
}

// Twelve ids in enumeration order: each class control comes before the controls of its class, so
// the user class precedes mute and FM_TX_CLASS precedes the nine.
std::vector<std::uint32_t> all_controls() {
    std::vector<std::uint32_t> ids = {V4L2_CID_USER_CLASS, V4L2_CID_AUDIO_MUTE,
                                      V4L2_CID_FM_TX_CLASS};
    ids.insert(ids.end(), kFmTxControls.begin(), kFmTxControls.end());
    return ids;
}

// Takes ids by value and erases every id found in left_out, keeping the rest in their order.
std::vector<std::uint32_t> without(std::vector<std::uint32_t> ids,
                                   const std::vector<std::uint32_t> &left_out) {
    std::erase_if(ids, [&](std::uint32_t id) {
        return std::find(left_out.begin(), left_out.end(), id) != left_out.end();
    });
    return ids;
}

// Removing mute also drops USER_CLASS, and removing all FM TX controls drops FM_TX_CLASS, because
// a class with no controls left is not enumerated.
INSTANTIATE_TEST_SUITE_P(
    Modulator, ControlSets,
    testing::Values(
        ControlSetCase{"all", {}, all_controls()},
        ControlSetCase{
            "without_name_and_power",
            {V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_TUNE_POWER_LEVEL},
            without(all_controls(), {V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_TUNE_POWER_LEVEL})},
        ControlSetCase{"without_mute",
                       {V4L2_CID_AUDIO_MUTE},
                       without(all_controls(), {V4L2_CID_USER_CLASS, V4L2_CID_AUDIO_MUTE})},
        ControlSetCase{
            "without_fm_tx_class", kFmTxControls, {V4L2_CID_USER_CLASS, V4L2_CID_AUDIO_MUTE}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ModulatorTest, DescribesControlsAsTheControlFrameworkDoes) {
    ASSERT_TRUE(node.valid());
    v4l2_query_ext_ctrl name{};
    name.id = V4L2_CID_RDS_TX_PS_NAME;
    ASSERT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, name), kDone);
    EXPECT_STREQ(name.name, "RDS PS Name");
    EXPECT_EQ(name.type, V4L2_CTRL_TYPE_STRING);
    // The PS name is a string of at most 96 characters in steps of 8, and elem_size is 97, that
    // maximum plus its NUL.
    EXPECT_EQ(name.maximum, 96);
    EXPECT_EQ(name.step, 8u);
    EXPECT_EQ(name.flags, V4L2_CTRL_FLAG_HAS_PAYLOAD);
    EXPECT_EQ(name.elem_size, 97u);
    EXPECT_EQ(name.elems, 1u);

    v4l2_query_ext_ctrl text{};
    text.id = V4L2_CID_RDS_TX_RADIO_TEXT;
    ASSERT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, text), kDone);
    // Radio text follows the same pattern: 64 characters in steps of 32, with elem_size 65.
    EXPECT_EQ(text.maximum, 64);
    EXPECT_EQ(text.step, 32u);
    EXPECT_EQ(text.elem_size, 65u);

    v4l2_queryctrl power{};
    power.id = V4L2_CID_TUNE_POWER_LEVEL;
    // Power level is checked through the older VIDIOC_QUERYCTRL rather than the extended query.
    ASSERT_EQ(request(node, VIDIOC_QUERYCTRL, power), kDone);
    EXPECT_EQ(power.type, V4L2_CTRL_TYPE_INTEGER);
    EXPECT_EQ(power.minimum, 88);
    EXPECT_EQ(power.maximum, 120);
    EXPECT_EQ(power.step, 1);
    EXPECT_EQ(power.default_value, 120);
    EXPECT_EQ(power.flags, 0u);

    v4l2_query_ext_ctrl group{};
    group.id = V4L2_CID_FM_TX_CLASS;
    ASSERT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, group), kDone);
    EXPECT_EQ(group.type, V4L2_CTRL_TYPE_CTRL_CLASS);
    // The class control is flagged both read-only and write-only, so its value can be neither read
    // nor written.
    EXPECT_EQ(group.flags, V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY);

    // Every control holds one value: there is no compound control to enumerate.
    v4l2_query_ext_ctrl compound{};
    compound.id = V4L2_CTRL_FLAG_NEXT_COMPOUND;
    EXPECT_EQ(request(node, VIDIOC_QUERY_EXT_CTRL, compound), refused(EINVAL));
}

TEST_F(ModulatorTest, MenuItemsAreNamedAndOthersRefused) {
    ASSERT_TRUE(node.valid());
    const char *names[] = {"No Preemphasis", "50 Microseconds", "75 Microseconds"};
    // Indexes 0 to 2 must carry these names in order; index 3 and a control that is not a menu are
    // both refused.
    for (std::uint32_t index = 0; index < 3; ++index) {
        v4l2_querymenu item{};
        item.id = V4L2_CID_TUNE_PREEMPHASIS;
        item.index = index;
        ASSERT_EQ(request(node, VIDIOC_QUERYMENU, item), kDone) << index;
        // v4l2_querymenu keeps its name as an unsigned byte array, hence the cast for
        // EXPECT_STREQ.
        EXPECT_STREQ(reinterpret_cast<const char *>(item.name), names[index]);
    }
    v4l2_querymenu beyond{};
    beyond.id = V4L2_CID_TUNE_PREEMPHASIS;
    beyond.index = 3;
    EXPECT_EQ(request(node, VIDIOC_QUERYMENU, beyond), refused(EINVAL));
    v4l2_querymenu not_a_menu{};
    not_a_menu.id = V4L2_CID_TUNE_POWER_LEVEL;
    EXPECT_EQ(request(node, VIDIOC_QUERYMENU, not_a_menu), refused(EINVAL));
}

struct NumberCase {
    const char *name;
    std::uint32_t id;
    std::int32_t asked;
    // `kept` is what both the client's get and the simulator must hold after the set.
    std::int32_t kept;
};

void PrintTo(const NumberCase &row, std::ostream *out) {
    *out << row.name;
}

// Reuses ModulatorTest's testbed, modulator and node while adding the row parameter; both tests
// below run every row.
class NumberRules : public ModulatorTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberRules, SetCtrlKeepsTheAdjustedValue) {
    ASSERT_TRUE(node.valid());
    const NumberCase &row = GetParam();
    v4l2_control single{row.id, row.asked};
    ASSERT_EQ(request(node, VIDIOC_S_CTRL, single), kDone);
    EXPECT_EQ(control(row.id), row.kept);
    EXPECT_EQ(modulator.value(row.id), row.kept);
}

TEST_P(NumberRules, ExtendedSetReturnsTheAdjustedValue) {
    ASSERT_TRUE(node.valid());
    const NumberCase &row = GetParam();
    Batch batch;
    batch.number(row.id, row.asked);
    ASSERT_EQ(batch.send(node, VIDIOC_S_EXT_CTRLS), kDone);
    // VIDIOC_S_EXT_CTRLS writes the adjusted value back into the client's control, so the batch
    // shows it without a separate get.
    EXPECT_EQ(batch.value(0), row.kept);
    EXPECT_EQ(modulator.value(row.id), row.kept);
}

// Power clamps into 88..120. Pilot frequency rounds to its step of 10, with the halfway 18985
// going up to 18990 and 18984 down to 18980, and clamps at 19000. Negative deviation clamps to 0,
// and any nonzero mute becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Modulator, NumberRules,
    testing::Values(NumberCase{"power_inside", V4L2_CID_TUNE_POWER_LEVEL, 100, 100},
                    NumberCase{"power_above", V4L2_CID_TUNE_POWER_LEVEL, 200, 120},
                    NumberCase{"power_below", V4L2_CID_TUNE_POWER_LEVEL, 10, 88},
                    NumberCase{"pilot_rounded_up", V4L2_CID_PILOT_TONE_FREQUENCY, 18985, 18990},
                    NumberCase{"pilot_rounded_down", V4L2_CID_PILOT_TONE_FREQUENCY, 18984, 18980},
                    NumberCase{"pilot_above_and_off_step", V4L2_CID_PILOT_TONE_FREQUENCY, 19007,
                               19000},
                    NumberCase{"deviation_negative", V4L2_CID_PILOT_TONE_DEVIATION, -5, 0},
                    NumberCase{"mute_any_nonzero", V4L2_CID_AUDIO_MUTE, 7, 1},
                    NumberCase{"program_id", V4L2_CID_RDS_TX_PI, 0x1234, 0x1234},
                    NumberCase{"preemphasis_75", V4L2_CID_TUNE_PREEMPHASIS, V4L2_PREEMPHASIS_75_uS,
                               V4L2_PREEMPHASIS_75_uS}),
    [](const auto &row) { return std::string(row.param.name); });

struct RefusalCase {
    const char *name;
    std::uint32_t id;
    std::int32_t value;
    // `error` is the errno expected both from S_CTRL and in the one logged record.
    int error;
};

void PrintTo(const RefusalCase &row, std::ostream *out) {
    *out << row.name;
}

class SetCtrlRefusals : public ModulatorTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SetCtrlRefusals, RefusedWithTheKernelsErrnoAndNothingStored) {
    ASSERT_TRUE(node.valid());
    const RefusalCase &row = GetParam();
    v4l2_control single{row.id, row.value};
    EXPECT_EQ(request(node, VIDIOC_S_CTRL, single), refused(row.error));
    // Nothing may have been stored: pre-emphasis keeps its 50 µs default and the PS name stays
    // empty, whichever row was refused.
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_PREEMPHASIS), V4L2_PREEMPHASIS_50_uS);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "");
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    // The fixture has made no other ioctl, so the refused S_CTRL must be the only record, logged
    // with its errno.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].error, row.error);
}

// A menu index outside 0..2 gives ERANGE, an unknown id gives EINVAL, a string control sent
// through single-value S_CTRL gives EINVAL, and a class control gives EACCES.
INSTANTIATE_TEST_SUITE_P(
    Modulator, SetCtrlRefusals,
    testing::Values(RefusalCase{"menu_beyond_last", V4L2_CID_TUNE_PREEMPHASIS, 3, ERANGE},
                    RefusalCase{"menu_negative", V4L2_CID_TUNE_PREEMPHASIS, -1, ERANGE},
                    RefusalCase{"unknown_control", kUnknownControl, 1, EINVAL},
                    RefusalCase{"string_control", V4L2_CID_RDS_TX_PS_NAME, 0, EINVAL},
                    RefusalCase{"class_control", V4L2_CID_FM_TX_CLASS, 0, EACCES}),
    [](const auto &row) { return std::string(row.param.name); });

struct TextCase {
    const char *name;
    std::uint32_t id;
    std::string bytes;
    std::size_t size; // the buffer size the client gives
    int error;
    std::string kept; // when accepted
};

void PrintTo(const TextCase &row, std::ostream *out) {
    *out << row.name;
}

// Rows built here pass the text plus its NUL as the size, and expect the text to be kept unchanged
// when accepted.
TextCase text_case(const char *name, std::uint32_t id, const std::string &text, int error) {
    return {name, id, text, text.size() + 1, error, text};
}

class TextRules : public ModulatorTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextRules, StringIsStoredOnlyWithALengthTheControlAllows) {
    ASSERT_TRUE(node.valid());
    const TextCase &row = GetParam();
    Batch batch;
    // Builds the string control straight from the row so the given size can differ from the byte
    // count plus one.
    batch.buffer(row.id, std::vector<char>(row.bytes.begin(), row.bytes.end()), row.size);
    EXPECT_EQ(batch.send(node, VIDIOC_S_EXT_CTRLS), row.error != 0 ? refused(row.error) : kDone);
    // A refused set stores nothing, so the text stays empty, yet the attempt is still logged with
    // its control id and errno.
    EXPECT_EQ(modulator.text(row.id), row.error != 0 ? "" : row.kept);
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].controls, std::vector<std::uint32_t>{row.id});
    EXPECT_EQ(records[0].error, row.error);
}

// A length must be a multiple of the step and no more than the maximum. The PS name has step 8 and
// maximum 96, so 3 and 104 fail. Radio text has step 32 and maximum 64, so 33 and 96 fail. A
// buffer of size 0 is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Modulator, TextRules,
    testing::Values(
        text_case("name_of_eight", V4L2_CID_RDS_TX_PS_NAME, "KESA    ", 0),
        text_case("name_empty", V4L2_CID_RDS_TX_PS_NAME, "", 0),
        text_case("name_off_step", V4L2_CID_RDS_TX_PS_NAME, "ABC", ERANGE),
        text_case("name_at_maximum", V4L2_CID_RDS_TX_PS_NAME, std::string(96, 'N'), 0),
        text_case("name_over_maximum", V4L2_CID_RDS_TX_PS_NAME, std::string(104, 'N'), ERANGE),
        text_case("text_of_32", V4L2_CID_RDS_TX_RADIO_TEXT, std::string(32, 'T'), 0),
        text_case("text_of_64", V4L2_CID_RDS_TX_RADIO_TEXT, std::string(64, 'T'), 0),
        text_case("text_off_step", V4L2_CID_RDS_TX_RADIO_TEXT, std::string(33, 'T'), ERANGE),
        text_case("text_over_maximum_on_step", V4L2_CID_RDS_TX_RADIO_TEXT, std::string(96, 'T'),
                  ERANGE),
        TextCase{"no_buffer", V4L2_CID_RDS_TX_PS_NAME, "", 0, ERANGE, ""},
        // Without a NUL in the buffer, its last byte is taken as the NUL.
        TextCase{"last_byte_taken_as_nul", V4L2_CID_RDS_TX_PS_NAME, "KESA    X", 9, 0, "KESA    "}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ModulatorTest, StringIsReadIntoABufferLargeEnoughOnly) {
    ASSERT_TRUE(node.valid());
    Batch set;
    set.text(V4L2_CID_RDS_TX_PS_NAME, "KESA    ");
    ASSERT_EQ(set.send(node, VIDIOC_S_EXT_CTRLS), kDone);

    Batch small;
    // PI is followed by the PS name with 8 bytes, one short of "KESA    " plus NUL. The whole get
    // fails with ENOSPC, the size reads back as 97 (the control's elem_size), and error_idx points
    // at index 1.
    small.number(V4L2_CID_RDS_TX_PI).buffer(V4L2_CID_RDS_TX_PS_NAME, {}, 8);
    EXPECT_EQ(small.send(node, VIDIOC_G_EXT_CTRLS), refused(ENOSPC));
    EXPECT_EQ(small.size(1), 97u);
    EXPECT_EQ(small.error_idx(), 1u);

    Batch exact;
    // Nine bytes hold the stored eight characters and their NUL.
    exact.buffer(V4L2_CID_RDS_TX_PS_NAME, {}, 9);
    ASSERT_EQ(exact.send(node, VIDIOC_G_EXT_CTRLS), kDone);
    EXPECT_EQ(exact.text(0), "KESA    ");
}

TEST_F(ModulatorTest, FailedCheckStoresNoneOfTheBatch) {
    ASSERT_TRUE(node.valid());
    struct Step {
        unsigned long number;
        std::uint32_t second_id;
        int error;
        std::uint32_t error_idx;
    };
    // A set points error_idx past the batch (nothing touched), a try and a get at the culprit.
    const Step steps[] = {
        {VIDIOC_S_EXT_CTRLS, V4L2_CID_RDS_TX_PS_NAME, ERANGE, 2},
        {VIDIOC_TRY_EXT_CTRLS, V4L2_CID_RDS_TX_PS_NAME, ERANGE, 1},
        {VIDIOC_S_EXT_CTRLS, kUnknownControl, EINVAL, 2},
        {VIDIOC_TRY_EXT_CTRLS, kUnknownControl, EINVAL, 1},
        {VIDIOC_G_EXT_CTRLS, kUnknownControl, EINVAL, 1},
    };
    // Each step sends PI 0x1234 with a bad second control: "ABC" is off the PS name step of 8, and
    // kUnknownControl is undefined. The good first control must not be stored either.
    for (const Step &step : steps) {
        Batch batch;
        batch.number(V4L2_CID_RDS_TX_PI, 0x1234).text(step.second_id, "ABC");
        EXPECT_EQ(batch.send(node, step.number), refused(step.error)) << step.number;
        EXPECT_EQ(batch.error_idx(), step.error_idx) << step.number;
    }
    // After every step PI still holds its default 0 and the PS name is still empty.
    EXPECT_EQ(modulator.value(V4L2_CID_RDS_TX_PI), 0);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "");
}

TEST_F(ModulatorTest, TryChecksAndAdjustsWithoutStoring) {
    ASSERT_TRUE(node.valid());
    Batch batch;
    batch.number(V4L2_CID_TUNE_POWER_LEVEL, 200).text(V4L2_CID_RDS_TX_PS_NAME, "KESA    ");
    // The try clamps power 200 to 120 inside the batch and checks the PS name, but stores neither.
    ASSERT_EQ(batch.send(node, VIDIOC_TRY_EXT_CTRLS), kDone);
    EXPECT_EQ(batch.value(0), 120);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "");
    // Sending the same batch as a set now carries the 120 that the try wrote back.
    ASSERT_EQ(batch.send(node, VIDIOC_S_EXT_CTRLS), kDone);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "KESA    ");
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_POWER_LEVEL), 120);
}

TEST_F(ModulatorTest, WhichChoosesCurrentOrDefaultValuesAndOneClass) {
    ASSERT_TRUE(node.valid());
    Batch set;
    set.number(V4L2_CID_TUNE_POWER_LEVEL, 90).text(V4L2_CID_RDS_TX_PS_NAME, "KESA    ");
    // `which` may name a control class; every control in this batch belongs to FM TX, so the set
    // is accepted.
    ASSERT_EQ(set.send(node, VIDIOC_S_EXT_CTRLS, V4L2_CTRL_CLASS_FM_TX), kDone);

    Batch defaults;
    defaults.number(V4L2_CID_TUNE_POWER_LEVEL).buffer(V4L2_CID_RDS_TX_PS_NAME, {}, 97);
    // DEF_VAL reads the defaults, power 120 and an empty name; resending with CUR_VAL reads the
    // values just set. 97 bytes fit any PS name of up to 96 characters.
    ASSERT_EQ(defaults.send(node, VIDIOC_G_EXT_CTRLS, V4L2_CTRL_WHICH_DEF_VAL), kDone);
    EXPECT_EQ(defaults.value(0), 120);
    EXPECT_EQ(defaults.text(1), "");
    ASSERT_EQ(defaults.send(node, VIDIOC_G_EXT_CTRLS), kDone);
    EXPECT_EQ(defaults.value(0), 90);
    EXPECT_EQ(defaults.text(1), "KESA    ");

    // Defaults cannot be set, giving EINVAL, and request values give EACCES.
    EXPECT_EQ(set.send(node, VIDIOC_S_EXT_CTRLS, V4L2_CTRL_WHICH_DEF_VAL), refused(EINVAL));
    EXPECT_EQ(set.send(node, VIDIOC_S_EXT_CTRLS, V4L2_CTRL_WHICH_REQUEST_VAL), refused(EACCES));
    Batch mixed;
    mixed.number(V4L2_CID_AUDIO_MUTE, 1);
    // Mute belongs to the user class, so a set restricted to FM TX refuses it; without a class the
    // same batch is accepted.
    EXPECT_EQ(mixed.send(node, VIDIOC_S_EXT_CTRLS, V4L2_CTRL_CLASS_FM_TX), refused(EINVAL));
    ASSERT_EQ(mixed.send(node, VIDIOC_S_EXT_CTRLS), kDone);
    EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), 1);

    // Clients find out whether the device takes V4L2_CTRL_WHICH_CUR_VAL with an empty try.
    Batch empty;
    EXPECT_EQ(empty.send(node, VIDIOC_TRY_EXT_CTRLS), kDone);
}

TEST_F(ModulatorTest, FailingControlStopsTheSetWhereItFails) {
    ASSERT_TRUE(node.valid());
    // fail_control makes applying power fail with EIO, while the try below still passes, so only
    // applying is affected.
    modulator.fail_control(V4L2_CID_TUNE_POWER_LEVEL, EIO);
    Batch batch;
    batch.number(V4L2_CID_RDS_TX_PI, 0x1234)
        .number(V4L2_CID_TUNE_POWER_LEVEL, 100)
        .text(V4L2_CID_RDS_TX_PS_NAME, "KESA    ");
    EXPECT_EQ(batch.send(node, VIDIOC_TRY_EXT_CTRLS), kDone);
    // Controls are applied in order: PI at index 0 is stored, power fails at index 1 and keeps its
    // 120 default, and the PS name after it is never stored.
    EXPECT_EQ(batch.send(node, VIDIOC_S_EXT_CTRLS), refused(EIO));
    EXPECT_EQ(batch.error_idx(), 1u);
    EXPECT_EQ(modulator.value(V4L2_CID_RDS_TX_PI), 0x1234);
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_POWER_LEVEL), 120);
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "");
    v4l2_control single{V4L2_CID_TUNE_POWER_LEVEL, 100};
    // The injected failure also applies to the single-control set.
    EXPECT_EQ(request(node, VIDIOC_S_CTRL, single), refused(EIO));

    // After clear_failures the same S_CTRL stores 100.
    modulator.clear_failures();
    EXPECT_EQ(request(node, VIDIOC_S_CTRL, single), kDone);
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_POWER_LEVEL), 100);
}

TEST(ModulatorOptions, ControlCanFailFromTheStart) {
    sim::Testbed testbed;
    sim::ModulatorOptions options;
    // failing_controls installs the same kind of failure at construction, before any client has
    // connected; mute keeps its 0.
    options.failing_controls = {{V4L2_CID_AUDIO_MUTE, EBUSY}};
    sim::V4l2Modulator modulator(testbed, 0, options);
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    v4l2_control mute{V4L2_CID_AUDIO_MUTE, 1};
    EXPECT_EQ(request(node, VIDIOC_S_CTRL, mute), refused(EBUSY));
    EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), 0);
}

TEST_F(ModulatorTest, ChosenRequestFailsWithTheChosenErrno) {
    ASSERT_TRUE(node.valid());
    modulator.fail_request(VIDIOC_S_FREQUENCY, EBUSY);
    v4l2_frequency asked = frequency_request(100 * kMhz);
    EXPECT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), refused(EBUSY));
    EXPECT_EQ(current_frequency(), kRangeLow);
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    // Two records: the refused S_FREQUENCY, then the successful G_FREQUENCY made by
    // current_frequency, which still shows kRangeLow.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].request, VIDIOC_S_FREQUENCY);
    EXPECT_EQ(records[0].error, EBUSY);
    EXPECT_EQ(records[1].error, 0);

    modulator.clear_failures();
    // Once failures are cleared the same set tunes 100 MHz, which is 1,600,000.
    EXPECT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), kDone);
    EXPECT_EQ(modulator.frequency(), 100 * kMhz);
}

TEST_F(ModulatorTest, VanishedNodeFailsEveryRequestAndOpen) {
    ASSERT_TRUE(node.valid());
    // After vanish, ioctls on the node already held fail with ENODEV and change nothing, so the
    // frequency stays at kRangeLow.
    modulator.vanish();
    v4l2_capability capability{};
    EXPECT_EQ(request(node, VIDIOC_QUERYCAP, capability), refused(ENODEV));
    v4l2_frequency asked = frequency_request(100 * kMhz);
    EXPECT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), refused(ENODEV));
    EXPECT_EQ(modulator.frequency(), kRangeLow);
    // Cleared so that the check below sees only the errno left by building `again`.
    errno = 0;
    Fd again("/dev/radio0", O_RDWR);
    EXPECT_FALSE(again.valid());
    EXPECT_EQ(errno, ENODEV);
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    // Only the two ioctls are logged; the refused open adds no record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].error, ENODEV);
    EXPECT_EQ(records[1].error, ENODEV);
}

TEST_F(ModulatorTest, RecordsWhatEachRequestCarried) {
    ASSERT_TRUE(node.valid());
    v4l2_modulator stereo{};
    stereo.txsubchans = V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS;
    // 120 MHz is above the 108 MHz top, so the device tunes kRangeHigh. The log keeps the asked
    // value on the set record and the reply on the get record.
    v4l2_frequency asked = frequency_request(120 * kMhz);
    v4l2_control unmute{V4L2_CID_AUDIO_MUTE, 0};
    Batch texts;
    // "hello" has 5 characters, off the radio text step of 32, so the whole set is refused with
    // ERANGE, yet its record still carries both strings.
    texts.text(V4L2_CID_RDS_TX_PS_NAME, "KESA    ").text(V4L2_CID_RDS_TX_RADIO_TEXT, "hello");
    int unknown = 0;
    ASSERT_EQ(request(node, VIDIOC_S_MODULATOR, stereo), kDone);
    ASSERT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), kDone);
    ASSERT_EQ(current_frequency(), kRangeHigh);
    ASSERT_EQ(request(node, VIDIOC_S_CTRL, unmute), kDone);
    ASSERT_EQ(texts.send(node, VIDIOC_S_EXT_CTRLS), refused(ERANGE));
    // An ioctl number the device does not handle is refused with ENOTTY and is still logged.
    ASSERT_EQ(request(node, _IOR('V', 200, int), unknown), refused(ENOTTY));

    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].request, VIDIOC_S_MODULATOR);
    EXPECT_EQ(records[0].txsubchans, V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS);
    EXPECT_EQ(records[1].request, VIDIOC_S_FREQUENCY);
    EXPECT_EQ(records[1].frequency, 120 * kMhz);
    EXPECT_EQ(records[2].request, VIDIOC_G_FREQUENCY);
    EXPECT_EQ(records[2].frequency, kRangeHigh);
    EXPECT_EQ(records[3].request, VIDIOC_S_CTRL);
    EXPECT_EQ(records[3].controls, std::vector<std::uint32_t>{V4L2_CID_AUDIO_MUTE});
    // Logged values hold numbers as std::int64_t and strings as std::string.
    EXPECT_EQ(records[3].values, std::vector<sim::V4l2Value>{std::int64_t{0}});
    EXPECT_EQ(records[4].request, VIDIOC_S_EXT_CTRLS);
    EXPECT_EQ(records[4].controls,
              (std::vector<std::uint32_t>{V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_RDS_TX_RADIO_TEXT}));
    EXPECT_EQ(records[4].values,
              (std::vector<sim::V4l2Value>{std::string("KESA    "), std::string("hello")}));
    EXPECT_EQ(records[4].error, ERANGE);
    EXPECT_EQ(records[5].error, ENOTTY);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(records[i].error, 0) << i;

    modulator.clear_requests();
    EXPECT_TRUE(modulator.requests().empty());
}

TEST_F(ModulatorTest, CountsOpenDescriptors) {
    ASSERT_TRUE(node.valid());
    // The count is polled for up to 2 s rather than read once, so a lag after node is built or
    // reset does not fail the test.
    EXPECT_TRUE(sim::wait_until([&] { return modulator.open_clients() == 1; }, 2s));
    node.reset();
    EXPECT_TRUE(sim::wait_until([&] { return modulator.open_clients() == 0; }, 2s));
}

TEST(ModulatorIndex, OnlyTheChosenNodeExists) {
    sim::Testbed testbed;
    // Index 1 puts the node at /dev/radio1 and leaves /dev/radio0 absent.
    sim::V4l2Modulator modulator(testbed, 1);
    EXPECT_EQ(modulator.devnode(), "/dev/radio1");
    Fd first("/dev/radio0", O_RDWR);
    EXPECT_FALSE(first.valid());
    Fd second("/dev/radio1", O_RDWR);
    ASSERT_TRUE(second.valid());
    v4l2_capability capability{};
    EXPECT_EQ(request(second, VIDIOC_QUERYCAP, capability), kDone);
}

// v4l2-ctl from Debian's v4l-utils, run under umockdev against the same testbed.
class V4l2Ctl : public testing::Test {
  protected:
    // Runs v4l2-ctl with -d /dev/radio0 under umockdev-wrapper and appends the test's arguments.
    // UMOCKDEV_DIR is set to the testbed root so the tool reaches the simulated device.
    sim::ToolOutput run(std::vector<std::string> arguments) {
        std::vector<std::string> argv = {"umockdev-wrapper", "v4l2-ctl", "-d", "/dev/radio0"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        sim::Environment environment = sim::server_environment();
        environment["UMOCKDEV_DIR"] = testbed.root();
        return sim::run_tool({argv, environment, testbed.root(), "v4l2-ctl", {}}, 20s);
    }

    sim::Testbed testbed;
};

// What v4l2-ctl shows of the modulator of each driver's shape, and a frequency and controls it
// sets and reads back.
struct V4l2CtlShapeCase {
    const char *name;
    sim::ModulatorShape shape;
    std::vector<const char *> listed; // lines of --all
    // --get-freq after --set-freq=100.0; nothing where v4l2-ctl cannot set it (the modulator
    // cannot be read before it transmits).
    std::optional<std::string> frequency_read;
    std::string controls_set;  // --set-ctrl=...
    std::string controls_read; // --get-ctrl of the same controls
};

void PrintTo(const V4l2CtlShapeCase &row, std::ostream *out) {
    *out << row.name;
}

class V4l2CtlShapes : public V4l2Ctl, public testing::WithParamInterface<V4l2CtlShapeCase> {
  protected:
    // The checks are of the shape, not of a busy chip (which v4l2-ctl does not ask again).
    sim::ModulatorOptions options() {
        sim::ModulatorOptions options = sim::ModulatorOptions::shaped(GetParam().shape);
        options.busy_now_and_then = false;
        return options;
    }
};

TEST_P(V4l2CtlShapes, ListsTheModulatorAndItsControls) {
    sim::V4l2Modulator modulator(testbed, 0, options());
    sim::ToolOutput all = run({"--all"});
    ASSERT_EQ(all.status, 0) << all.err;
    // Each listed line is looked for as a substring of the --all output, so a row names only the
    // lines it checks.
    for (const char *expected : GetParam().listed)
        EXPECT_NE(all.out.find(expected), std::string::npos) << expected << "\n" << all.out;
}

TEST_P(V4l2CtlShapes, WhatItSetsItReadsBack) {
    const V4l2CtlShapeCase &row = GetParam();
    sim::V4l2Modulator modulator(testbed, 0, options());
    sim::ToolOutput set_frequency = run({"--set-freq=100.0"});
    // Rows without frequency_read expect --set-freq to fail, with the tool printing the text for
    // EPERM.
    if (row.frequency_read) {
        ASSERT_EQ(set_frequency.status, 0) << set_frequency.err;
        sim::ToolOutput frequency = run({"--get-freq"});
        ASSERT_EQ(frequency.status, 0) << frequency.err;
        EXPECT_NE(frequency.out.find(*row.frequency_read), std::string::npos) << frequency.out;
    } else {
        std::string said = set_frequency.out + set_frequency.err;
        EXPECT_NE(set_frequency.status, 0) << said;
        EXPECT_NE(said.find("Operation not permitted"), std::string::npos) << said;
    }
    sim::ToolOutput set_controls = run({"--set-ctrl=" + row.controls_set});
    ASSERT_EQ(set_controls.status, 0) << set_controls.err;
    std::string names;
    // Reduces "name=value,name=value" to the names alone. For "rds_ps_name=KESA
    // ,tune_power_level=100", the first pass takes "rds_ps_name" before the '=' at 11 and jumps
    // past the comma at 20. The second pass finds no comma and ends, leaving
    // "rds_ps_name,tune_power_level".
    for (std::size_t at = 0; at < row.controls_set.size();) {
        std::size_t equals = row.controls_set.find('=', at);
        std::size_t comma = row.controls_set.find(',', equals);
        names += (names.empty() ? "" : ",") + row.controls_set.substr(at, equals - at);
        at = comma == std::string::npos ? row.controls_set.size() : comma + 1;
    }
    sim::ToolOutput controls = run({"--get-ctrl=" + names});
    ASSERT_EQ(controls.status, 0) << controls.err;
    EXPECT_EQ(controls.out, row.controls_read);
}

// Frequencies print as counts of 62.5 Hz, so dividing by 16000 gives MHz: 1408000 is 88 MHz,
// 1522560 is 95.16 MHz and 8320 is 0.52 MHz. The si4713_usb radio text is "KESA RADIO" plus 22
// spaces, 32 characters, exactly one step.
const V4l2CtlShapeCase kV4l2CtlShapes[] = {
    {"standard",
     sim::ModulatorShape::standard,
     {
         "Driver name      : kesa-sim-fmtx",
         "Device Caps      : 0x00080800",
         "Modulator 0:",
         "Capabilities         : 62.5 Hz stereo rds rds-controls",
         "Frequency range      : 76.0 MHz - 108.0 MHz",
         "Frequency for modulator 0: 1216000 (76.000000 MHz)",
         "mute 0x00980909 (bool)   : default=0 value=0",
         "FM Radio Modulator Controls",
         "rds_ps_name 0x009b0905 (str)    : min=0 max=96 step=8 value='' flags=has-payload",
         "rds_radio_text 0x009b0906 (str)    : min=0 max=64 step=32",
         "pilot_tone_frequency 0x009b0962 (int)    : min=0 max=19000 step=10 default=19000",
         "pre_emphasis 0x009b0970 (menu)   : min=0 max=2 default=1 value=1 (50 Microseconds)",
         "2: 75 Microseconds",
         "tune_power_level 0x009b0971 (int)    : min=88 max=120 step=1 default=120 value=120",
         "tune_antenna_capacitor 0x009b0972",
     },
     "1600000 (100.000000 MHz)",
     "rds_ps_name=KESA    ,tune_power_level=100",
     "rds_ps_name: 'KESA    '\ntune_power_level: 100\n"},
    {"si4713",
     sim::ModulatorShape::si4713_platform,
     {
         "Driver name      : radio-si4713",
         "Device Caps      : 0x00080800",
         "Frequency for modulator 0: 1408000 (88.000000 MHz)",
         "mute 0x00980909 (bool)   : default=1 value=1",
         "rds_radio_text 0x009b0906 (str)    : min=0 max=384 step=32",
         "tune_power_level 0x009b0971 (int)    : min=0 max=120 step=1 default=88 value=88",
         "audio_compression_gain",
         "0: No Preemphasis",
     },
     "1600000 (100.000000 MHz)",
     "rds_ps_name=KESA    ,tune_power_level=50",
     "rds_ps_name: 'KESA    '\ntune_power_level: 50\n"},
    {"si4713_usb",
     sim::ModulatorShape::si4713_usb,
     {
         "Driver name      : usb-si4713",
         "Frequency for modulator 0: 1408000 (88.000000 MHz)",
     },
     "1600000 (100.000000 MHz)",
     "rds_radio_text=KESA RADIO" + std::string(22, ' '),
     "rds_radio_text: 'KESA RADIO" + std::string(22, ' ') + "'\n"},
    {"keene",
     sim::ModulatorShape::keene,
     {
         "Driver name      : radio-keene",
         "Device Caps      : 0x000c0000",
         "Capabilities         : 62.5 Hz stereo",
         "Frequency for modulator 0: 1522560 (95.160000 MHz)",
         "tune_power_level 0x009b0971 (int)    : min=84 max=118 step=1 default=118 value=118",
         "audio_compression_gain 0x009b0951 (int)    : min=-15 max=18 step=3 default=0 value=0",
     },
     "1600000 (100.000000 MHz)",
     "tune_power_level=90,audio_compression_gain=6",
     "tune_power_level: 90\naudio_compression_gain: 6\n"},
    {"vivid",
     sim::ModulatorShape::vivid,
     {
         "Driver name      : vivid",
         "Capabilities         : 62.5 Hz stereo rds rds-controls freq-bands",
         "Frequency range      : 0.5 MHz - 108.0 MHz",
         "Frequency for modulator 0: 8320 (0.520000 MHz)",
         "rds_ps_name 0x009b0905 (str)    : min=0 max=8 step=8",
         "rds_radio_text 0x009b0906 (str)    : min=0 max=128 step=64",
         "rds_program_id 0x009b0902 (int)    : min=0 max=65535 step=1 default=32904",
     },
     "1600000 (100.000000 MHz)",
     "rds_ps_name=KESA    ,rds_program_type=10",
     "rds_ps_name: 'KESA    '\nrds_program_type: 10\n"},
    {"wl128x",
     sim::ModulatorShape::wl128x,
     {
         "Driver name      : wl128x",
         "Device Caps      : 0x000d0000",
         "mute 0x00980909 (bool)   : default=1 value=1",
         "tune_power_level 0x009b0971 (int)    : min=91 max=122 step=1 default=122",
     },
     std::nullopt,
     "mute=0,tune_antenna_capacitor=10",
     "mute: 0\ntune_antenna_capacitor: 10\n"},
};

// ValuesIn makes each array row one instance of both tests above, named after its name field.
INSTANTIATE_TEST_SUITE_P(Modulator, V4l2CtlShapes, testing::ValuesIn(kV4l2CtlShapes),
                         [](const auto &row) { return std::string(row.param.name); });

struct UnitsCase {
    const char *name;
    bool low_units;
    std::uint32_t tuned; // 100 MHz in the device's units
};

void PrintTo(const UnitsCase &row, std::ostream *out) {
    *out << row.name;
}

class V4l2CtlUnits : public V4l2Ctl, public testing::WithParamInterface<UnitsCase> {};

TEST_P(V4l2CtlUnits, WhatItSetsItReadsBackAndTheDeviceKeeps) {
    const UnitsCase &row = GetParam();
    sim::ModulatorOptions options;
    options.low_units = row.low_units;
    sim::V4l2Modulator modulator(testbed, 0, options);

    sim::ToolOutput set_frequency = run({"--set-freq=100.0"});
    ASSERT_EQ(set_frequency.status, 0) << set_frequency.err;
    // v4l2-ctl converts 100.0 MHz into the device's units itself: 1,600,000 with CAP_LOW, and 1600
    // (100000 kHz / 62.5) without.
    EXPECT_EQ(modulator.frequency(), row.tuned);
    // Clearing the log here leaves only the traffic from the control set, so the search below
    // cannot match an earlier request.
    modulator.clear_requests();
    sim::ToolOutput set_controls = run({"--set-ctrl=rds_ps_name=KESA    ,tune_power_level=100"});
    ASSERT_EQ(set_controls.status, 0) << set_controls.err;
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "KESA    ");
    EXPECT_EQ(modulator.value(V4L2_CID_TUNE_POWER_LEVEL), 100);
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    // v4l2-ctl makes other requests too, so the first VIDIOC_S_EXT_CTRLS is looked up; both
    // controls must arrive in it, in command-line order.
    auto set = std::find_if(records.begin(), records.end(), [](const auto &record) {
        return record.request == VIDIOC_S_EXT_CTRLS;
    });
    ASSERT_NE(set, records.end());
    EXPECT_EQ(set->controls,
              (std::vector<std::uint32_t>{V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_TUNE_POWER_LEVEL}));
    EXPECT_EQ(set->values,
              (std::vector<sim::V4l2Value>{std::string("KESA    "), std::int64_t{100}}));

    sim::ToolOutput frequency = run({"--get-freq"});
    ASSERT_EQ(frequency.status, 0) << frequency.err;
    // The printed count must be in the device's own units, followed by the same 100 MHz in
    // parentheses.
    EXPECT_NE(frequency.out.find(std::to_string(row.tuned) + " (100.000000 MHz)"),
              std::string::npos)
        << frequency.out;
    sim::ToolOutput controls = run({"--get-ctrl=rds_ps_name,tune_power_level"});
    ASSERT_EQ(controls.status, 0) << controls.err;
    EXPECT_EQ(controls.out, "rds_ps_name: 'KESA    '\ntune_power_level: 100\n");
}

INSTANTIATE_TEST_SUITE_P(Modulator, V4l2CtlUnits,
                         testing::Values(UnitsCase{"low_units", true, 100 * kMhz},
                                         UnitsCase{"kilohertz_units", false, 1600}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(V4l2Ctl, ReadsBackWhatAnotherClientSet) {
    sim::V4l2Modulator modulator(testbed);
    Fd node("/dev/radio0", O_RDWR);
    ASSERT_TRUE(node.valid());
    // 95 MHz is 95 × 16000 = 1,520,000, the count v4l2-ctl must print.
    v4l2_frequency asked = frequency_request(95 * kMhz);
    ASSERT_EQ(request(node, VIDIOC_S_FREQUENCY, asked), kDone);
    Batch texts;
    texts.text(V4L2_CID_RDS_TX_PS_NAME, "RADIO   ");
    ASSERT_EQ(texts.send(node, VIDIOC_S_EXT_CTRLS), kDone);
    // node is reset before v4l2-ctl runs, so the frequency and name must persist in the modulator
    // itself, not in this client.
    node.reset();

    sim::ToolOutput frequency = run({"--get-freq"});
    EXPECT_NE(frequency.out.find("1520000 (95.000000 MHz)"), std::string::npos) << frequency.out;
    sim::ToolOutput name = run({"--get-ctrl=rds_ps_name"});
    EXPECT_EQ(name.out, "rds_ps_name: 'RADIO   '\n");
}

TEST_F(V4l2Ctl, ReportsATextOffTheStepAsOutOfRange) {
    sim::V4l2Modulator modulator(testbed);
    // "ABC" is 3 characters, off the PS name step of 8, so the set is refused with ERANGE, which
    // v4l2-ctl prints as "Numerical result out of range".
    sim::ToolOutput refused_text = run({"--set-ctrl=rds_ps_name=ABC"});
    EXPECT_NE(refused_text.status, 0);
    EXPECT_NE(refused_text.err.find("Numerical result out of range"), std::string::npos)
        << refused_text.err;
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME), "");
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    // any_of is used because the log also holds v4l2-ctl's other requests.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto &record) {
        return record.request == VIDIOC_S_EXT_CTRLS && record.error == ERANGE;
    }));
}

} // namespace
