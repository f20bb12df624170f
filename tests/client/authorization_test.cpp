// kesactl and the daemon's authorization: a refusal for want of it is shown like every other
// refusal, and kesactl lets the user be asked to authenticate only from a terminal.
#include <gtest/gtest.h>

#include <fstream>

#include "base/wait_until.h"

#include "handset.h"
#include "kesactl_run.h"
#include "service_call_monitor.h"
#include "values.h"

namespace {

using client_test::ClientRun;
using client_test::run_kesactl;
using sim::Handset;

// The mainline profile on a bus without polkit: every change is refused for want of
// authorization.
TEST(KesactlAuthorization, TheRefusalIsShownLikeEveryRefusal) {
    Handset handset;
    std::ofstream(handset.folder() / "kesad.conf") << "[platform]\nprofile=mainline\n";
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    const ClientRun run = run_kesactl(handset, {"on"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kesactl: Not authorized to change the FM transmitter\n");
    EXPECT_EQ(sim::string_value(handset.client().get("state")), "disabled");
}

// From a terminal (here the pseudo-terminal of script(1)) the Sets allow interaction; without
// one, and for reads, they do not.
TEST(KesactlAuthorization, InteractionIsAllowedOnlyFromATerminal) {
    Handset handset;
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    client_test::ServiceCallMonitor monitor(handset.system_bus().address());
    const ClientRun plain = run_kesactl(handset, {"freq", "100.0"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const ClientRun at_terminal = client_test::run_kesactl_at_terminal(handset, {"freq", "101.0"});
    ASSERT_EQ(at_terminal.status, 0) << at_terminal.out << at_terminal.err;
    EXPECT_EQ(at_terminal.out, "frequency: 101.0 MHz\r\n");
    const ClientRun status_at_terminal = client_test::run_kesactl_at_terminal(handset, {});
    ASSERT_EQ(status_at_terminal.status, 0) << status_at_terminal.out << status_at_terminal.err;

    ASSERT_TRUE(
        sim::wait_until([&] { return monitor.calls().size() >= 3; }, std::chrono::seconds(5)));
    std::vector<std::string> calls = monitor.calls();
    EXPECT_EQ(calls[0], "Set frequency");
    EXPECT_EQ(calls[1], "Set frequency (interactive)");
    for (std::size_t i = 2; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].rfind("Get ", 0), 0u) << calls[i];
        EXPECT_EQ(calls[i].find("interactive"), std::string::npos) << calls[i];
    }
}

} // namespace
