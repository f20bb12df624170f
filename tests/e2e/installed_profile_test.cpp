// A kesad built with both profiles, run as the mainline package installs it: the unit's drop-in
// names the profile in the environment, and the configuration file names none. With no
// transmitter plugged in, or with a pinned node that is not there yet, the daemon serves in the
// mainline profile and takes the transmitter that comes; without the drop-in's environment it
// would take the handset's chip instead and fail to start.
#include <linux/videodev2.h>

#include <fstream>
#include <string>

#include "e2e_support.h"

namespace {

using namespace e2e;

constexpr const char *kDropIn = KESA_SOURCE_DIR "/data/kesad.service.d/mainline.conf";

// The drop-in's Environment= lines (NAME=VALUE), as systemd gives them to the daemon; those
// naming a systemd specifier (%t, ...) are the unit's business and left out.
sim::Environment drop_in_environment() {
    sim::Environment environment;
    std::ifstream file(kDropIn);
    const std::string prefix = "Environment=";
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(prefix, 0) != 0 || line.find('%') != std::string::npos) {
            continue;
        }
        const std::string assignment = line.substr(prefix.size());
        const std::size_t equals = assignment.find('=');
        if (equals != std::string::npos) {
            environment[assignment.substr(0, equals)] = assignment.substr(equals + 1);
        }
    }
    return environment;
}

struct InstalledRow {
    const char *name;
    const char *pinned_node; // KESAD_RADIO_NODE, or nullptr
    int plugged_at;          // where the transmitter that comes is plugged in
};

void PrintTo(const InstalledRow &row, std::ostream *out) {
    *out << row.name;
}

class InstalledMainline : public ::testing::TestWithParam<InstalledRow> {
  public:
    // A mainline handset without a transmitter, whose configuration names no profile.
    std::unique_ptr<sim::Handset> handset_without_transmitter() {
        sim::HandsetOptions options;
        options.profile = sim::Profile::mainline;
        options.chip = sim::Chip::v4l2;
        options.radio_index = -1;
        auto handset = std::make_unique<sim::Handset>(options);
        write_configuration(*handset, "# as installed: no profile named\n");
        return handset;
    }

    sim::Environment overrides(bool with_drop_in) {
        sim::Environment environment = with_drop_in ? drop_in_environment() : sim::Environment{};
        if (GetParam().pinned_node != nullptr) {
            environment["KESAD_RADIO_NODE"] = GetParam().pinned_node;
        }
        return environment;
    }
};

TEST_P(InstalledMainline, ServesWithoutTransmitterAndTakesTheOneThatComes) {
    ASSERT_EQ(drop_in_environment().count("KESAD_PROFILE"), 1u) << kDropIn;
    std::unique_ptr<sim::Handset> handset = handset_without_transmitter();
    handset->start_daemon({}, overrides(true));
    ASSERT_TRUE(handset->wait_until_serving()) << handset->daemon_stderr();
    EXPECT_EQ(get_string(*handset, "startable"), "No FM transmitter connected");
    EXPECT_NE(handset->daemon_stderr().find(
                  "kesad: mainline profile: no FM transmitter connected, waiting for one"),
              std::string::npos)
        << handset->daemon_stderr();

    handset->plug_modulator(GetParam().plugged_at);
    EXPECT_TRUE(sim::wait_until(
        [&] { return get_string(*handset, "startable") == std::optional<std::string>("true"); },
        20s))
        << handset->daemon_stderr();
    ASSERT_EQ(set_string(*handset, "state", "enabled"), "ok");
    EXPECT_EQ(handset->modulator(GetParam().plugged_at).value(V4L2_CID_AUDIO_MUTE), 0);
}

// Without the drop-in's environment the same installation takes the handset's chip, which is
// not there: the start fails. This is what the drop-in's variable is for.
TEST_P(InstalledMainline, WithoutTheDropInsEnvironmentTheStartFails) {
    std::unique_ptr<sim::Handset> handset = handset_without_transmitter();
    handset->start_daemon({}, overrides(false));
    EXPECT_EQ(handset->wait_for_daemon_exit(20s), std::optional<int>(1))
        << handset->daemon_stderr();
}

const InstalledRow kInstalledRows[] = {
    {"none_plugged_in", nullptr, 0},
    {"pinned_node_not_there_yet", "/dev/radio2", 2},
};

INSTANTIATE_TEST_SUITE_P(BothProfiles, InstalledMainline, ::testing::ValuesIn(kInstalledRows),
                         kRowName);

// A name in the variable that is no profile ends the start with one line naming the variable.
TEST(InstalledProfileVariable, AnUnknownProfileEndsTheStartWithOneLine) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.chip = sim::Chip::v4l2;
    sim::Handset handset(options);
    write_configuration(handset, "# no profile named\n");
    handset.start_daemon({}, {{"KESAD_PROFILE", "desktop"}});
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), std::optional<int>(1));
    EXPECT_NE(
        handset.daemon_stderr().find(
            "kesad: ERROR: KESAD_PROFILE: profile \"desktop\" is neither handset nor mainline"),
        std::string::npos)
        << handset.daemon_stderr();
}

} // namespace
