/*
 * Tests Process launching, exit status, output capture into memory and into the log folder, the
 * exact environment, termination escalating from SIGTERM to SIGKILL, and failure to start. It also
 * tests that wait_until runs the default main context and keeps its deadline. `shell` builds the
 * spec for a `/bin/sh -c` script, logging under the name "shell" into the given folder.
 */
#include "base/environment.h"
#include "base/process.h"
#include "base/temp_dir.h"
#include "base/text_file.h"
#include "base/wait_until.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>

namespace sim {
namespace {

using namespace std::chrono_literals;

// An empty environment and an empty working folder are the defaults; tests set them when needed.
ProcessSpec shell(const TempDir &logs, const std::string &script, Environment environment = {}) {
    return {.argv = {"/bin/sh", "-c", script},
            .environment = std::move(environment),
            .log_dir = logs.path(),
            .log_name = "shell",
            .working_dir = {}};
}

TEST(Process, ReportsExitStatusAndCapturesOutputInItsFolder) {
    const TempDir logs;
    const TempDir work;
    // `pwd` shows the working folder, the stderr line has to reach both the capture and the log
    // file, and the exit status is 3.
    ProcessSpec launch = shell(logs, "pwd; echo broken >&2; exit 3");
    launch.working_dir = work.path();
    Process child(launch);

    EXPECT_EQ(child.wait_for_exit(5s), 3);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.stdout_text(), work.path().string() + "\n");
    EXPECT_EQ(child.stderr_text(), "broken\n");
    EXPECT_EQ(read_text_file(logs.path() / "shell.stderr"), "broken\n");
}

TEST(Process, RunsWithExactlyTheGivenEnvironment) {
    // Set first and unset afterwards, so the variable exists only while
    // `current_environment_without` is checked.
    setenv("KESA_SIM_DROPPED", "inherited", 1);
    Environment environment = current_environment_without({"KESA_SIM_DROPPED"});
    EXPECT_FALSE(environment.contains("KESA_SIM_DROPPED"));
    EXPECT_TRUE(environment.contains("PATH"));
    unsetenv("KESA_SIM_DROPPED");

    const TempDir logs;
    // The absolute path is needed because the child gets no PATH; env then prints a single line,
    // which proves nothing was inherited.
    Process child({.argv = {"/usr/bin/env"},
                   .environment = {{"KESA_SIM_GIVEN", "given"}},
                   .log_dir = logs.path(),
                   .log_name = {},
                   .working_dir = {}});
    ASSERT_EQ(child.wait_for_exit(5s), 0) << child.stderr_text();
    EXPECT_EQ(child.stdout_text(), "KESA_SIM_GIVEN=given\n");
}

TEST(Process, TerminateEndsTheChildAndFallsBackToKill) {
    const TempDir logs;
    Process polite(shell(logs, "exec sleep 30"));
    EXPECT_TRUE(polite.running());
    // `exec` makes sleep itself receive SIGTERM, reported as 128 + 15 = 143.
    EXPECT_EQ(polite.terminate(), 128 + SIGTERM);

    // "ready" is printed only after TERM is ignored, so the test does not terminate the shell
    // before the trap is in place.
    Process stubborn(shell(logs, "trap '' TERM; echo ready; while :; do sleep 0.05; done"));
    ASSERT_TRUE(wait_until([&] { return stubborn.stdout_text() == "ready\n"; }, 5s));
    // After the 300 ms grace period, SIGKILL follows and is reported as 128 + 9 = 137.
    EXPECT_EQ(stubborn.terminate(300ms), 128 + SIGKILL);
    EXPECT_FALSE(stubborn.running());
}

TEST(Process, MissingProgramIsReported) {
    const TempDir logs;
    EXPECT_THROW(Process({.argv = {"kesa-sim-no-such-program"},
                          .environment = current_environment(),
                          .log_dir = logs.path(),
                          .log_name = {},
                          .working_dir = {}}),
                 std::runtime_error);
}

// Returning G_SOURCE_REMOVE makes the timeout fire once and then disappear.
gboolean set_flag(gpointer flag) {
    *static_cast<bool *>(flag) = true;
    return G_SOURCE_REMOVE;
}

TEST(WaitUntil, DispatchesTheMainContextAndHonoursTheDeadline) {
    bool fired = false;
    // The 50 ms timeout is on the default main context, so `fired` only becomes true if wait_until
    // iterates that context.
    g_timeout_add(50, set_flag, &fired);
    EXPECT_TRUE(wait_until([&] { return fired; }, 5s));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_until([] { return false; }, 200ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The full 200 ms must pass, but the loop must not overrun it by as much as a second.
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1s);
}

} // namespace
} // namespace sim
