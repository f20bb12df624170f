// The item follows the daemon's presence on the bus: it shows off once the daemon has ended,
// however it ended, reads a new instance again, and never starts or keeps a daemon itself.
#include "shell_fixture.h"

#include "base/wait_until.h"

#include <csignal>

namespace statusmenu_test {
namespace {

using namespace std::chrono_literals;

constexpr const char *kTitle = "FM transmitter";
constexpr const char *kOffText = "Off";
constexpr const char *kIcon = "general_fm_transmitter";
constexpr int kStatusIconSize = 18;

ItemView showing(const std::string &value, bool status_icon) {
    return {true, {kTitle, value}, kIcon, status_icon ? kStatusIconSize : 0};
}

/* A stop as a package upgrade or the service manager does it, and a crash. */
struct Ending {
    const char *name;
    int signal;
};

void PrintTo(const Ending &ending, std::ostream *out) {
    *out << ending.name;
}

class DaemonEndingTest : public StatusMenuTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(DaemonEndingTest, ShowsOffOnceTheDaemonHasEndedAndReadsTheNextInstance) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());
    ASSERT_NO_FATAL_FAILURE(switch_on_at(95000));
    ASSERT_TRUE(wait_for_view(showing("95.0 MHz", true))) << view();
    screenshot("on");

    std::vector<std::string> calls = shell_calls();
    ASSERT_TRUE(handset().daemon_process()->send_signal(GetParam().signal));
    ASSERT_TRUE(wait_for_view(showing(kOffText, false))) << view();
    ASSERT_TRUE(handset().wait_for_daemon_exit(kDeadline));
    screenshot("ended");

    ASSERT_TRUE(handset().start_and_wait_until_serving()) << handset().daemon_stderr();
    /* Nothing was read while no daemon ran; the new instance is read once it serves. */
    calls.insert(calls.end(), {"Get frequency", "Get state"});
    ASSERT_TRUE(wait_for_shell_calls(calls)) << ::testing::PrintToString(shell_calls());
    EXPECT_TRUE(wait_for_view(showing(kOffText, false))) << view();
    screenshot("restarted");

    /* The new instance's changes are followed as before. */
    ASSERT_NO_FATAL_FAILURE(switch_on_at(100000));
    EXPECT_TRUE(wait_for_view(showing("100.0 MHz", true))) << view();
}

INSTANTIATE_TEST_SUITE_P(Signals, DaemonEndingTest,
                         ::testing::Values(Ending{"Sigterm", SIGTERM}, Ending{"Sigkill", SIGKILL}),
                         [](const ::testing::TestParamInfo<Ending> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(StatusMenuTest, AShownMenuNeitherKeepsNorStartsTheDaemon) {
    sim::HandsetOptions options;
    options.activatable = true;
    options.time_speedup = "+0 x20"; /* the idle exit after three seconds */
    options.gconf_bools["/system/kesa/enabled"] = false;
    ASSERT_NO_FATAL_FAILURE(start_handset(std::move(options)));
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());

    /* The daemon started by hand ends itself while the menu is shown, and stays away. */
    ASSERT_TRUE(handset().wait_for_daemon_exit(kDeadline)) << "no idle exit";
    send_marker_call();
    ASSERT_TRUE(wait_for_shell_calls({kMarkerCall})) << ::testing::PrintToString(shell_calls());
    EXPECT_EQ(view(), showing(kOffText, false));
    EXPECT_TRUE(handset().activation().started_instances().empty());

    /* Another client's call starts an instance, which the menu reads once and then lets go. */
    ASSERT_TRUE(handset().client().get("state").ok()) << handset().daemon_stderr();
    ASSERT_EQ(handset().activation().started_instances().size(), 1u);
    ASSERT_TRUE(wait_for_shell_calls({kMarkerCall, "Get frequency", "Get state"}))
        << ::testing::PrintToString(shell_calls());
    ASSERT_TRUE(sim::wait_until([&] { return !handset().daemon_pid(); }, kDeadline))
        << "no idle exit";
    send_marker_call();
    EXPECT_TRUE(wait_for_shell_calls({kMarkerCall, "Get frequency", "Get state", kMarkerCall}))
        << ::testing::PrintToString(shell_calls());
    EXPECT_EQ(view(), showing(kOffText, false));
    EXPECT_EQ(handset().activation().started_instances().size(), 1u);
}

} // namespace
} // namespace statusmenu_test
