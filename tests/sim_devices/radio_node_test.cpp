/*
 * Exercises sim::RadioNode, an emulated /dev/radioN on a sim::Testbed, through real ioctls on an
 * opened descriptor. The node answers get tuner, set tuner, set frequency and the mute control. It
 * logs every request in order with its number, argument bytes and errno. It can be told to fail
 * one request number with a chosen errno until its failures are cleared. Other controls and
 * request numbers are refused and still logged. The fixture's members are built in declaration
 * order, so the testbed exists before the node is created and the node before /dev/radio0 is
 * opened.
 */
#include "radio_node.h"
#include "radio_record.h"
#include "testbed.h"
#include "base/wait_until.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <vector>

namespace {

using sim::kV4l2CidAudioMute;
using sim::kVideoTunerLow;
using sim::kVidiocGTuner;
using sim::kVidiocSCtrl;
using sim::kVidiocSFreq;
using sim::kVidiocSTuner;
using sim::video_tuner_record;

using Control = sim::v4l2_control_record;

// The answer of one ioctl: its result and errno.
struct Answer {
    int result;
    int error;
};

// errno is cleared first so `error` reflects only this call; a successful call reports 0 whatever
// errno held.
template <class T> Answer request(const Fd &node, unsigned long number, T &argument) {
    errno = 0;
    int result = ioctl(node.get(), number, &argument);
    return {result, result < 0 ? errno : 0};
}

// Copies the object's bytes as they lie in memory, for comparison with the bytes the node
// recorded.
template <class T> std::vector<uint8_t> bytes_of(const T &value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class RadioNodeTest : public testing::Test {
  protected:
    sim::Testbed testbed;
    sim::RadioNode radio{testbed};
    Fd node{"/dev/radio0", O_RDONLY};
};

struct TunerFlagsCase {
    const char *name;
    uint32_t flags;
};

void PrintTo(const TunerFlagsCase &row, std::ostream *out) {
    *out << row.name;
}

class TunerFlags : public RadioNodeTest, public testing::WithParamInterface<TunerFlagsCase> {};

TEST_P(TunerFlags, TunerQueryAnswersTheChosenFlags) {
    ASSERT_TRUE(node.valid());
    const uint32_t flags = GetParam().flags;
    radio.set_tuner_flags(flags);
    video_tuner_record tuner{};
    // The preset name and the 0xdead flags show which fields the query writes: flags must become
    // the chosen value and tuner 0, while the name is left as it was.
    std::strcpy(tuner.name, "left alone");
    tuner.flags = 0xdead;
    ASSERT_EQ(request(node, kVidiocGTuner, tuner).result, 0);
    EXPECT_EQ(tuner.flags, flags);
    EXPECT_EQ(tuner.tuner, 0);
    EXPECT_STREQ(tuner.name, "left alone");
}

// The third row adds bit 0x1 to the low flag to check that flags pass through whole rather than as
// the low bit alone; each row's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(RadioNode, TunerFlags,
                         testing::Values(TunerFlagsCase{"none", 0u},
                                         TunerFlagsCase{"low", kVideoTunerLow},
                                         TunerFlagsCase{"low_and_another", kVideoTunerLow | 0x1u}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(RadioNodeTest, RecordsEveryRequestWithItsBytes) {
    ASSERT_TRUE(node.valid());
    Control mute{kV4l2CidAudioMute, 1};
    video_tuner_record tuner{};
    uint32_t frequency = 1410;
    Control unmute{kV4l2CidAudioMute, 0};
    // The same tuner struct serves S_TUNER and G_TUNER; the log must still hold five entries in
    // the order they were issued.
    ASSERT_EQ(request(node, kVidiocSCtrl, mute).result, 0);
    ASSERT_EQ(request(node, kVidiocSTuner, tuner).result, 0);
    ASSERT_EQ(request(node, kVidiocGTuner, tuner).result, 0);
    ASSERT_EQ(request(node, kVidiocSFreq, frequency).result, 0);
    ASSERT_EQ(request(node, kVidiocSCtrl, unmute).result, 0);

    std::vector<sim::RadioRequest> requests = radio.requests();
    ASSERT_EQ(requests.size(), 5u);
    const unsigned long numbers[] = {kVidiocSCtrl, kVidiocSTuner, kVidiocGTuner, kVidiocSFreq,
                                     kVidiocSCtrl};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].request, numbers[i]) << i;
        EXPECT_EQ(requests[i].error, 0) << i;
    }
    EXPECT_EQ(requests[0].bytes, bytes_of(mute));
    // S_TUNER is logged with the zero-initialised struct it was given, since it ran before
    // G_TUNER.
    EXPECT_EQ(requests[1].bytes, bytes_of(video_tuner_record{}));
    // 1410 is 0x582, so the four frequency bytes are 0x82, 0x05, 0, 0, least significant first as
    // this expectation encodes.
    EXPECT_EQ(requests[3].bytes, (std::vector<uint8_t>{0x82, 0x05, 0, 0}));
    EXPECT_EQ(radio.last_frequency(), 1410u);
    // Each mute set adds its value in order: the mute, then the unmute.
    EXPECT_EQ(radio.mute_values(), (std::vector<int32_t>{1, 0}));

    radio.clear_requests();
    EXPECT_TRUE(radio.requests().empty());
}

struct FailingRequestCase {
    const char *name;
    unsigned long number;
    int error;
};

void PrintTo(const FailingRequestCase &row, std::ostream *out) {
    *out << row.name;
}

class FailingRequests : public RadioNodeTest,
                        public testing::WithParamInterface<FailingRequestCase> {};

TEST_P(FailingRequests, ChosenRequestFailsWithTheChosenErrno) {
    ASSERT_TRUE(node.valid());
    const FailingRequestCase &failing = GetParam();
    radio.set_tuner_flags(kVideoTunerLow);
    // Only requests whose number matches fail; the other three of the four below succeed.
    radio.fail_request(failing.number, failing.error);

    Control mute{kV4l2CidAudioMute, 1};
    video_tuner_record tuner{};
    uint32_t frequency = 1409600;
    Answer answers[] = {request(node, kVidiocSCtrl, mute), request(node, kVidiocSTuner, tuner),
                        request(node, kVidiocGTuner, tuner),
                        request(node, kVidiocSFreq, frequency)};
    std::vector<sim::RadioRequest> requests = radio.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Every request is logged whether or not it failed, and the logged error matches the errno the
    // caller saw.
    for (std::size_t i = 0; i < 4; ++i) {
        bool fails = requests[i].request == failing.number;
        EXPECT_EQ(answers[i].result, fails ? -1 : 0) << i;
        EXPECT_EQ(answers[i].error, fails ? failing.error : 0) << i;
        EXPECT_EQ(requests[i].error, fails ? failing.error : 0) << i;
    }
    // A failed G_TUNER leaves the zero-initialised flags in place; otherwise it copies in the low
    // flag set above.
    EXPECT_EQ(tuner.flags, failing.number == kVidiocGTuner ? 0u : kVideoTunerLow);
    // A failed mute set stores no value, so mute_values is empty only in the set_control row.
    EXPECT_EQ(radio.mute_values().empty(), failing.number == kVidiocSCtrl);

    /* Once the failures are cleared the request succeeds again. */
    radio.clear_failures();
    uint32_t next_frequency = 1600;
    // This holds in the set_frequency row too, so a cleared failure no longer applies to S_FREQ.
    EXPECT_EQ(request(node, kVidiocSFreq, next_frequency).result, 0);
    EXPECT_EQ(radio.last_frequency(), 1600u);
}

INSTANTIATE_TEST_SUITE_P(
    RadioNode, FailingRequests,
    testing::Values(FailingRequestCase{"set_control_eio", kVidiocSCtrl, EIO},
                    FailingRequestCase{"set_tuner_einval", kVidiocSTuner, EINVAL},
                    FailingRequestCase{"get_tuner_ebusy", kVidiocGTuner, EBUSY},
                    FailingRequestCase{"set_frequency_erange", kVidiocSFreq, ERANGE}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RadioNodeTest, OtherRequestsAndControlsAreRefused) {
    ASSERT_TRUE(node.valid());
    // A control id other than the mute id is refused with EINVAL, and a request number outside the
    // handled set with ENOTTY; both are still logged, and neither adds a mute value.
    Control volume{0x00980905, 3};
    Answer answer = request(node, kVidiocSCtrl, volume);
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.error, EINVAL);
    int value = 0;
    answer = request(node, _IOR('v', 1, int), value);
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.error, ENOTTY);
    EXPECT_EQ(radio.requests().size(), 2u);
    EXPECT_TRUE(radio.mute_values().empty());
}

TEST_F(RadioNodeTest, CountsOpenDescriptors) {
    ASSERT_TRUE(node.valid());
    // The count may lag the open and the close, so each check polls for up to 2 seconds.
    EXPECT_TRUE(
        sim::wait_until([&] { return radio.open_clients() == 1; }, std::chrono::seconds(2)));
    node.reset();
    EXPECT_TRUE(
        sim::wait_until([&] { return radio.open_clients() == 0; }, std::chrono::seconds(2)));
}

TEST(RadioNodeIndex, OnlyTheCreatedNodeExists) {
    sim::Testbed testbed;
    // The second argument picks the index: only /dev/radio1 is created, so opening /dev/radio0
    // fails.
    sim::RadioNode radio(testbed, 1);
    EXPECT_EQ(radio.devnode(), "/dev/radio1");
    Fd first("/dev/radio0", O_RDONLY);
    EXPECT_FALSE(first.valid());
    Fd second("/dev/radio1", O_RDONLY);
    ASSERT_TRUE(second.valid());
    radio.set_tuner_flags(kVideoTunerLow);
    video_tuner_record tuner{};
    ASSERT_EQ(request(second, kVidiocGTuner, tuner).result, 0);
    EXPECT_EQ(tuner.flags, kVideoTunerLow);
}

} // namespace
