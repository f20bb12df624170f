// An FM transmitter of the mainline profile that is plugged in and pulled out while the daemon
// runs: none at start, one that goes (by its remove event, or by ENODEV from a request with no
// event) while on or off, one that comes back within the resume window or after it, and a
// second one beside the one in use.
#include "profile_fixture.h"

#include <linux/videodev2.h>

#include <filesystem>
#include <map>

namespace {

using namespace e2e;
using sim::Handset;

constexpr const char *kNoTransmitter = "No FM transmitter connected";

class Hotplug : public ProfileHandset {
  public:
    void start_mainline(sim::HandsetOptions options = {}) {
        start(sim::Profile::mainline, std::move(options));
    }

    bool startable_becomes(const std::string &text) {
        return sim::wait_until([&] { return startable() == text; }, 20s);
    }

    // Some descriptor of the daemon is open on the node. umockdev makes a device node a link
    // to a pseudo-terminal, which is what the daemon's descriptor names: the link is read the
    // first time (while the node is there) and kept.
    bool daemon_holds(const std::string &devnode) {
        auto known = node_terminals_.find(devnode);
        if (known == node_terminals_.end()) {
            std::error_code error;
            std::filesystem::path terminal =
                std::filesystem::read_symlink(handset().testbed().real_path(devnode), error);
            if (error) {
                ADD_FAILURE() << devnode << " is no link: " << error.message();
                return false;
            }
            known = node_terminals_.emplace(devnode, terminal.string()).first;
        }
        std::optional<pid_t> pid = handset().daemon_pid();
        if (!pid) {
            return false;
        }
        const std::filesystem::path folder = "/proc/" + std::to_string(*pid) + "/fd";
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(entry.path(), unreadable) == known->second) {
                return true;
            }
        }
        return false;
    }

    // The daemon let the modulator go: no descriptor of it is left, neither in the daemon's
    // table nor on the emulated node.
    bool released(int index) {
        sim::V4l2Modulator &modulator = handset().modulator(index);
        return sim::wait_until(
            [&] { return modulator.open_clients() == 0 && !daemon_holds(modulator.devnode()); },
            20s);
    }

    // The modulator is muted, or on air on the daemon's frequency (tuned only then).
    void expect_programmed(int index, bool on) {
        sim::V4l2Modulator &modulator = handset().modulator(index);
        EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), on ? 0 : 1);
        if (on) {
            std::optional<guint32> khz = get_uint(handset(), "frequency");
            ASSERT_TRUE(khz);
            EXPECT_EQ(modulator.frequency(),
                      sim::V4l2Modulator::units_from_khz(*khz, modulator.options().low_units));
        }
    }

    std::string stderr_text() { return handset().daemon_stderr(); }

  private:
    std::map<std::string, std::string> node_terminals_;
};

// How the modulator in use goes away.
enum class Going {
    unplugged, // pulled out: its requests fail with ENODEV, and "remove" is announced
    failing,   // its requests fail with ENODEV, and no event comes: the daemon's look at it
               // once a second finds it gone
};

struct GoneRow {
    const char *name;
    bool on;
    Going going;
    int back_at; // where a modulator is plugged in afterwards
    std::vector<sim::BusEvent> when_gone;
    std::vector<sim::BusEvent> when_back;
    const char *state_back;
};

void PrintTo(const GoneRow &row, std::ostream *out) {
    *out << row.name;
}

class HotplugGone : public Hotplug, public ::testing::TestWithParam<GoneRow> {};

// The modulator goes: let go at once, the transmitter off with its own Error when it was on,
// and "No FM transmitter connected"; one plugged in within the resume window is programmed
// and brings a suspended transmitter back.
TEST_P(HotplugGone, ReleasedAtOnceAndTakenBackWithinTheWindow) {
    const GoneRow &row = GetParam();
    start_mainline();
    if (row.on) {
        switch_on();
    }
    ASSERT_TRUE(daemon_holds("/dev/radio0"));
    if (row.going == Going::unplugged) {
        handset().unplug_modulator(0);
    } else {
        handset().modulator().vanish();
    }
    ASSERT_TRUE(handset().client().wait_for_events(row.when_gone.size(), 20s));
    EXPECT_EQ(described(handset().client().events()), described(row.when_gone));
    handset().client().clear();
    EXPECT_TRUE(released(0)) << stderr_text();
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(startable(), kNoTransmitter);
    EXPECT_NE(stderr_text().find("FM transmitter /dev/radio0 is gone"), std::string::npos)
        << stderr_text();
    /* Switching on is refused while there is none. */
    EXPECT_NE(set_string(handset(), "state", "enabled"), "ok");

    handset().plug_modulator(row.back_at);
    expect_only(row.when_back);
    EXPECT_EQ(state(), row.state_back);
    EXPECT_EQ(startable(), "true");
    expect_programmed(row.back_at, row.on);
    const std::string arrival = "kesad: FM transmitter connected: /dev/radio" +
                                std::to_string(row.back_at) +
                                " (driver kesa-sim-fmtx, card \"Simulated FM Transmitter\"), "
                                "band 88.1-107.9 MHz";
    EXPECT_NE(stderr_text().find(arrival), std::string::npos) << stderr_text();
}

const std::vector<sim::BusEvent> kGoneWhileOn = {signal("Error", {"kesa_ni_transmitter_error"}),
                                                 signal("Changed"), info("0")};
const std::vector<sim::BusEvent> kResumed = {signal("Changed"), info("1")};
const std::vector<sim::BusEvent> kStartableChanged = {signal("Changed"), info("0")};

const GoneRow kGoneRows[] = {
    {"unplugged_while_on", true, Going::unplugged, 1, kGoneWhileOn, kResumed, "enabled"},
    {"unplugged_while_off", false, Going::unplugged, 1, kStartableChanged, kStartableChanged,
     "disabled"},
    {"enodev_while_on", true, Going::failing, 1, kGoneWhileOn, kResumed, "enabled"},
    {"enodev_while_off", false, Going::failing, 1, kStartableChanged, kStartableChanged,
     "disabled"},
};

INSTANTIATE_TEST_SUITE_P(Hotplug, HotplugGone, ::testing::ValuesIn(kGoneRows), kRowName);

class HotplugCases : public Hotplug, public ::testing::Test {};

// Without a modulator the daemon starts, says so, serves, keeps the RDS texts for the one that
// comes, and gives that one the stored settings.
TEST_F(HotplugCases, NoneAtStartThenOnePluggedIn) {
    sim::HandsetOptions options;
    options.radio_index = -1;
    start_mainline(options);
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(startable(), kNoTransmitter);
    EXPECT_NE(
        stderr_text().find("kesad: mainline profile: no FM transmitter connected, waiting for one"),
        std::string::npos)
        << stderr_text();
    EXPECT_NE(set_string(handset(), "state", "enabled"), "ok");
    ASSERT_EQ(set_string(handset(), "rds_ps", "Hotplug"), "ok");
    ASSERT_TRUE(handset().client().wait_for_events(1, 10s)); /* its "Changed" */
    handset().client().clear();

    handset().plug_modulator(0);
    expect_only({signal("Changed"), info("0")});
    EXPECT_EQ(startable(), "true");
    EXPECT_EQ(handset().modulator(0).text(V4L2_CID_RDS_TX_PS_NAME), "Hotplug ");
    expect_programmed(0, false);
    switch_on();
    expect_programmed(0, true);
}

// The start line names the profile, the node, its driver and card, and the band.
TEST_F(HotplugCases, StartLineNamesTheModulator) {
    start_mainline();
    EXPECT_NE(stderr_text().find("kesad: mainline profile: /dev/radio0 (driver kesa-sim-fmtx, "
                                 "card \"Simulated FM Transmitter\"), band 88.1-107.9 MHz"),
              std::string::npos)
        << stderr_text();
}

// A second modulator changes nothing while the first is in use, and is taken when it goes.
TEST_F(HotplugCases, SecondModulatorIsTakenWhenTheFirstGoes) {
    start_mainline();
    switch_on();
    ASSERT_TRUE(daemon_holds("/dev/radio0"));
    sim::V4l2Modulator &second = handset().plug_modulator(1);
    expect_only({});
    EXPECT_TRUE(second.requests().empty()) << "the second one is not even opened";

    handset().unplug_modulator(0);
    ASSERT_TRUE(handset().client().wait_for_events(5, 20s));
    EXPECT_EQ(described(handset().client().events()),
              described({signal("Error", {"kesa_ni_transmitter_error"}), signal("Changed"),
                         info("1"), signal("Changed"), info("1")}));
    handset().client().clear();
    EXPECT_TRUE(released(0));
    EXPECT_EQ(state(), "enabled");
    expect_programmed(1, true);
}

// Back after the resume window: taken and programmed, but the transmitter stays off.
TEST_F(HotplugCases, BackAfterTheResumeWindowStaysOff) {
    sim::HandsetOptions options;
    options.time_speedup = "+0 x30"; /* the 300 s window passes in 10 s */
    start_mainline(options);
    switch_on();
    handset().unplug_modulator(0);
    ASSERT_TRUE(handset().client().wait_for_events(3, 20s));
    handset().client().clear();
    /* Calls keep the daemon from ending itself once the window is over (its idle exit
     * follows the window by a minute of its time, 2 s here). */
    const auto gone_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim::wait_until(
        [&] {
            EXPECT_EQ(state(), "disabled");
            return std::chrono::steady_clock::now() - gone_at > 12s;
        },
        30s));
    handset().plug_modulator(1);
    expect_only({signal("Changed"), info("0")});
    EXPECT_EQ(state(), "disabled") << stderr_text();
    expect_programmed(1, false);
}

// A pinned node that is not there at start is waited for, and it is the only one taken.
TEST(HotplugPinned, OnlyThePinnedNodeIsTaken) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.radio_index = -1;
    Handset handset(options);
    handset.start_daemon({}, {{"KESAD_RADIO_NODE", "/dev/radio1"}});
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    EXPECT_EQ(get_string(handset, "startable"), kNoTransmitter);
    sim::V4l2Modulator &other = handset.plug_modulator(0);
    handset.plug_modulator(1);
    ASSERT_TRUE(sim::wait_until([&] { return get_string(handset, "startable") == "true"; }, 20s))
        << handset.daemon_stderr();
    /* Events come in order: radio0's was handled before radio1's. */
    EXPECT_TRUE(other.requests().empty());
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    EXPECT_EQ(handset.modulator(1).value(V4L2_CID_AUDIO_MUTE), 0);
}

} // namespace
