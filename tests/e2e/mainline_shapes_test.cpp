// The mainline daemon on the modulator of each kernel driver it has been shaped after: the
// README's session (on, frequency, station name, radio text, off), the charger's lower power,
// a modulator plugged in while it runs, and the RDS texts where the modulator has no RDS; the
// driver that answers EBUSY now and then, and the one that allows one open at a time.
#include "profile_fixture.h"

#include <linux/videodev2.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

using namespace e2e;
using sim::ModulatorShape;

constexpr const char *kNoTransmitter = "No FM transmitter connected";
constexpr std::uint32_t kStereoRds = V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS;
constexpr const char *kNoRdsLine = "kesad: FM transmitter /dev/radio0 sends no RDS: the station "
                                   "name and radio text are kept for one that does\n";

struct ShapeRow {
    const char *name;
    ModulatorShape shape;
    std::uint32_t txsubchans; // what the daemon leaves it modulating
    // The power the chip transmits on the air, and with a charger; nothing without a power
    // control.
    std::optional<std::int64_t> on_air_power;
    std::optional<std::int64_t> charger_power;
    bool sends_rds;
    bool on_air_at_plug; // not muted when plugged in
};

void PrintTo(const ShapeRow &row, std::ostream *out) {
    *out << row.name;
}

const ShapeRow kShapeRows[] = {
    {"standard", ModulatorShape::standard, kStereoRds, 120, 117, true, true},
    /* Its default is already the lowest level it transmits: the charger cannot lower it, and
     * nothing below 88 (which it would send as 88) is written. */
    {"si4713", ModulatorShape::si4713_platform, kStereoRds, 88, 88, true, false},
    {"si4713_usb", ModulatorShape::si4713_usb, kStereoRds, 88, 88, true, false},
    {"keene", ModulatorShape::keene, V4L2_TUNER_SUB_STEREO, 118, 115, false, true},
    {"vivid", ModulatorShape::vivid, kStereoRds, std::nullopt, std::nullopt, true, true},
    {"wl128x", ModulatorShape::wl128x, kStereoRds, 122, 119, false, false},
};

// The first request that changed the modulator (S_MODULATOR, S_FREQUENCY or a control).
std::optional<sim::V4l2RequestRecord> first_write(const sim::V4l2Modulator &modulator) {
    for (const sim::V4l2RequestRecord &record : modulator.requests()) {
        if (record.error == 0 &&
            (record.request == VIDIOC_S_CTRL || record.request == VIDIOC_S_EXT_CTRLS ||
             record.request == VIDIOC_S_MODULATOR || record.request == VIDIOC_S_FREQUENCY))
            return record;
    }
    return std::nullopt;
}

class Shapes : public ProfileHandset, public ::testing::TestWithParam<ShapeRow> {
  public:
    void start_on_shape(int radio_index = 0) {
        sim::HandsetOptions options;
        options.modulator = sim::ModulatorOptions::shaped(GetParam().shape);
        options.radio_index = radio_index;
        start(sim::Profile::mainline, std::move(options));
    }
    sim::V4l2Modulator &modulator(int index = 0) { return handset().modulator(index); }
    std::size_t lines(const std::string &text) {
        std::string messages = handset().daemon_stderr();
        std::size_t count = 0;
        for (auto at = messages.find(text); at != std::string::npos;
             at = messages.find(text, at + 1))
            ++count;
        return count;
    }
    // The daemon took the modulator at `index`: it is muted and modulates what the row says; one
    // on the air was muted before anything else was written to it.
    void expect_taken(int index) {
        sim::V4l2Modulator &taken = modulator(index);
        ASSERT_TRUE(sim::wait_until([&] { return startable() != kNoTransmitter; }, 20s))
            << handset().daemon_stderr();
        EXPECT_EQ(taken.value(V4L2_CID_AUDIO_MUTE), 1);
        if (GetParam().on_air_at_plug) {
            std::optional<sim::V4l2RequestRecord> write = first_write(taken);
            ASSERT_TRUE(write);
            EXPECT_EQ(write->request, unsigned{VIDIOC_S_CTRL});
            EXPECT_EQ(write->controls, std::vector<std::uint32_t>{V4L2_CID_AUDIO_MUTE});
            EXPECT_EQ(write->values, std::vector<sim::V4l2Value>{std::int64_t{1}});
        }
        EXPECT_FALSE(taken.on_air());
        EXPECT_EQ(taken.txsubchans(), GetParam().txsubchans);
    }
    bool transmits(int index, std::optional<std::int64_t> power) {
        return sim::wait_until([&] { return modulator(index).transmitted_power() == power; }, 20s);
    }
    // No power level was written that the chip would send as another level.
    void expect_no_level_below_its_floor() {
        for (std::int64_t level : chip().power_writes())
            EXPECT_FALSE(level > 0 && level < 88 &&
                         GetParam().shape == ModulatorShape::si4713_platform)
                << level;
    }
};

TEST_P(Shapes, ReadmeSessionAndTheCharger) {
    const ShapeRow &row = GetParam();
    start_on_shape();
    expect_taken(0);
    EXPECT_EQ(lines(kNoRdsLine), row.sends_rds ? 0u : 1u) << handset().daemon_stderr();

    switch_on();
    EXPECT_TRUE(modulator().on_air());
    EXPECT_TRUE(transmits(0, row.on_air_power));
    ASSERT_EQ(set_uint(handset(), "frequency", 100100), "ok");
    EXPECT_TRUE(chip().tuned_to(100100));
    ASSERT_EQ(set_string(handset(), "rds_ps", "Kesa FM"), "ok");
    ASSERT_EQ(set_string(handset(), "rds_text", "Songs all day"), "ok");
    EXPECT_EQ(get_string(handset(), "rds_ps"), "Kesa FM");
    EXPECT_EQ(get_string(handset(), "rds_text"), "Songs all day");
    if (row.sends_rds) {
        EXPECT_EQ(chip().station_name(), "Kesa FM");
        EXPECT_EQ(chip().radio_text(), "Songs all day");
    }

    hands().charger(true);
    EXPECT_TRUE(transmits(0, row.charger_power)) << handset().daemon_stderr();
    hands().charger(false);
    EXPECT_TRUE(transmits(0, row.on_air_power));
    expect_no_level_below_its_floor();

    ASSERT_EQ(set_string(handset(), "state", "disabled"), "ok");
    EXPECT_EQ(modulator().value(V4L2_CID_AUDIO_MUTE), 1);
    EXPECT_FALSE(modulator().on_air());
    EXPECT_EQ(lines(kNoRdsLine), row.sends_rds ? 0u : 1u) << "said once";
}

/* Plugged in while the daemon runs (a Keene on the air from its plug-in): muted as it is taken,
 * then switched on at the daemon's frequency with the texts set while none was there. */
TEST_P(Shapes, PluggedInWhileRunning) {
    const ShapeRow &row = GetParam();
    start_on_shape(-1);
    ASSERT_EQ(set_string(handset(), "rds_ps", "Kesa FM"), "ok");
    sim::V4l2Modulator &plugged =
        handset().plug_modulator(0, sim::ModulatorOptions::shaped(row.shape));
    expect_taken(0);
    ASSERT_TRUE(sim::wait_until([&] { return state() == "disabled"; }, 20s));
    ASSERT_EQ(set_string(handset(), "state", "enabled"), "ok");
    EXPECT_TRUE(plugged.on_air());
    std::optional<guint32> khz = get_uint(handset(), "frequency");
    ASSERT_TRUE(khz);
    EXPECT_EQ(plugged.frequency(), sim::V4l2Modulator::units_from_khz(*khz, true));
    if (row.sends_rds) {
        EXPECT_EQ(plugged.text(V4L2_CID_RDS_TX_PS_NAME), "Kesa FM ");
    }
    EXPECT_EQ(lines(kNoRdsLine), row.sends_rds ? 0u : 1u) << handset().daemon_stderr();
}

INSTANTIATE_TEST_SUITE_P(Mainline, Shapes, ::testing::ValuesIn(kShapeRows), kRowName);

/* The texts a modulator without RDS was given are kept, and written to the next one that has
 * RDS. */
TEST(ShapeTexts, KeptFromAModulatorWithoutRdsForTheNextWithIt) {
    ProfileHandset test;
    sim::HandsetOptions options;
    options.modulator = sim::ModulatorOptions::shaped(ModulatorShape::keene);
    test.start(sim::Profile::mainline, std::move(options));
    ASSERT_EQ(set_string(test.handset(), "rds_ps", "Kesa FM"), "ok");
    ASSERT_EQ(set_string(test.handset(), "rds_text", "Songs all day"), "ok");
    test.handset().unplug_modulator(0);
    ASSERT_TRUE(
        sim::wait_until([&] { return test.startable() == "No FM transmitter connected"; }, 20s));
    sim::V4l2Modulator &next =
        test.handset().plug_modulator(1, sim::ModulatorOptions::shaped(ModulatorShape::vivid));
    EXPECT_TRUE(
        sim::wait_until([&] { return next.text(V4L2_CID_RDS_TX_PS_NAME) == "Kesa FM "; }, 20s));
    EXPECT_EQ(next.text(V4L2_CID_RDS_TX_RADIO_TEXT), "Songs all day" + std::string(51, ' '));
    EXPECT_EQ(get_string(test.handset(), "rds_ps"), "Kesa FM");
}

std::size_t answered(const sim::V4l2Modulator &modulator, unsigned long request, int error) {
    std::vector<sim::V4l2RequestRecord> records = modulator.requests();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](auto &r) {
        return r.request == request && r.error == error;
    }));
}

/* A busy chip is asked again a few times: the whole session above passed on one that is busy
 * now and then; one that stays busy fails the Set after a bounded number of tries. */
TEST(BusyShape, ARequestAnsweredEbusyIsTriedAgainAFewTimes) {
    ProfileHandset test;
    sim::HandsetOptions options;
    options.modulator = sim::ModulatorOptions::shaped(ModulatorShape::si4713_usb);
    options.modulator.busy_seed = 3;
    test.start(sim::Profile::mainline, std::move(options));
    test.switch_on();
    for (guint32 khz : {90100u, 95100u, 100100u, 105100u})
        ASSERT_EQ(set_uint(test.handset(), "frequency", khz), "ok") << khz;
    sim::V4l2Modulator &modulator = test.handset().modulator();
    EXPECT_GT(answered(modulator, VIDIOC_S_FREQUENCY, EBUSY) +
                  answered(modulator, VIDIOC_G_FREQUENCY, EBUSY) +
                  answered(modulator, VIDIOC_S_CTRL, EBUSY) +
                  answered(modulator, VIDIOC_S_EXT_CTRLS, EBUSY),
              0u)
        << "the chip was busy at times";

    modulator.fail_request(VIDIOC_S_FREQUENCY, EBUSY);
    modulator.clear_requests();
    EXPECT_EQ(set_uint(test.handset(), "frequency", 88100), "Frequency could not be set");
    EXPECT_EQ(answered(modulator, VIDIOC_S_FREQUENCY, EBUSY), 5u);
}

/* The driver allows one open at a time: the daemon's one descriptor serves the whole session
 * while another process is refused; a node another process holds is said so in one line. */
TEST(SingleOpenShape, TheDaemonHoldsTheOnlyOpen) {
    ProfileHandset test;
    sim::HandsetOptions options;
    options.modulator = sim::ModulatorOptions::shaped(ModulatorShape::wl128x);
    test.start(sim::Profile::mainline, std::move(options));
    test.switch_on();
    int other = open("/dev/radio0", O_RDWR);
    ASSERT_GE(other, 0);
    v4l2_capability capability{};
    EXPECT_EQ(ioctl(other, VIDIOC_QUERYCAP, &capability), -1);
    EXPECT_EQ(errno, EBUSY);
    close(other);
    EXPECT_EQ(set_uint(test.handset(), "frequency", 100100), "ok");
    EXPECT_EQ(test.handset().modulator().open_clients(), 1);
}

TEST(SingleOpenShape, HeldByAnotherProcessIsSaidInOneLine) {
    ProfileHandset test;
    sim::HandsetOptions options;
    options.modulator = sim::ModulatorOptions::shaped(ModulatorShape::wl128x);
    int other = -1;
    test.start(sim::Profile::mainline, std::move(options), [&](sim::Handset &) {
        other = open("/dev/radio0", O_RDWR);
        v4l2_capability capability{};
        ASSERT_EQ(ioctl(other, VIDIOC_QUERYCAP, &capability), 0);
    });
    EXPECT_EQ(test.startable(), kNoTransmitter);
    std::string messages = test.handset().daemon_stderr();
    const std::string held =
        "kesad: FM transmitter /dev/radio0 is held by another process: it is not used\n";
    auto first = messages.find(held);
    ASSERT_NE(first, std::string::npos) << messages;
    EXPECT_EQ(messages.find(held, first + 1), std::string::npos) << "said once\n" << messages;
    if (other >= 0)
        close(other);
}

} // namespace
