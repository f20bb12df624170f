// kesactl monitor against the real daemon: a line per signal, with the changed properties, and
// the service's leaving and coming back.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

#include "base/process.h"
#include "base/wait_until.h"
#include "handset.h"
#include "kesactl_run.h"

namespace {

using namespace std::chrono_literals;

// The monitor's lines with their time of day checked and taken off.
std::vector<std::string> untimed_lines(const std::string &output) {
    // A line counts as timed only if the whole line is a stamp with milliseconds, a space and
    // text. Other lines are kept with "untimed: " in front, so they still appear in the
    // comparison, like the header line.
    static const std::regex timed(R"(^\d\d:\d\d:\d\d\.\d\d\d (.*)$)");
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        std::smatch match;
        lines.push_back(std::regex_match(line, match, timed) ? match[1].str() : "untimed: " + line);
    }
    return lines;
}

// The monitor starts after the daemon serves, so its first event is "service  running". Each step
// then waits for its line before making the next change.
TEST(KesactlMonitor, PrintsEachSignalAndTheServiceComingAndGoingUntilInterrupted) {
    sim::HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 95000;
    sim::Handset handset(options);
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    const std::string address = handset.system_bus().address();
    sim::Process monitor({{KESACTL_PATH, "--address", address, "monitor"},
                          sim::server_environment(),
                          handset.folder(),
                          "monitor",
                          {}});
    // Each poll re-reads the whole output and looks for the line anywhere in it, for up to 10
    // seconds.
    auto shows = [&](const std::string &line) {
        return sim::wait_until(
            [&] {
                const std::vector<std::string> lines = untimed_lines(monitor.stdout_text());
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            10s);
    };
    ASSERT_TRUE(shows("service  running")) << monitor.stdout_text() << monitor.stderr_text();

    ASSERT_EQ(client_test::run_kesactl(handset, {"freq", "100.0"}).status, 0);
    ASSERT_TRUE(shows("Changed  frequency 95.0 MHz -> 100.0 MHz"));
    ASSERT_EQ(client_test::run_kesactl(handset, {"on"}).status, 0);
    ASSERT_TRUE(shows("info     connected, 1, [kesa] (transmitter on)"));
    // Plugging headphones while the transmitter is on makes the daemon switch it off. The expected
    // list shows an Error line and a combined Changed line before the info line.
    handset.hal().set_jack_types({"headphone"});
    ASSERT_TRUE(handset.hal().emit_jack_condition("ButtonPressed", "jack_insert"));
    ASSERT_TRUE(shows("info     connected, 0, [kesa] (transmitter off)"));
    // Stopping and restarting the daemon on the same bus gives "went away" and then "came back".
    handset.stop_daemon();
    ASSERT_TRUE(shows("service  went away"));
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    ASSERT_TRUE(shows("service  came back"));
    // Eleven lines are the header and the ten event lines expected below, so the info line sent
    // after the restart is printed before SIGINT.
    ASSERT_TRUE(
        sim::wait_until([&] { return untimed_lines(monitor.stdout_text()).size() >= 11; }, 10s));

    // Ctrl-C is the monitor's normal end: status 0 and nothing on stderr.
    ASSERT_TRUE(monitor.send_signal(SIGINT));
    EXPECT_EQ(monitor.wait_for_exit(10s), 0);
    EXPECT_EQ(monitor.stderr_text(), "");
    EXPECT_EQ(untimed_lines(monitor.stdout_text()),
              (std::vector<std::string>{
                  "untimed: Monitoring com.kavri.KESa on the bus at " + address + "; Ctrl-C ends.",
                  "service  running",
                  "Changed  frequency 95.0 MHz -> 100.0 MHz",
                  "Changed  state disabled -> enabled",
                  "info     connected, 1, [kesa] (transmitter on)",
                  "Error    kesa_ni_cable_error (headphones connected)",
                  "Changed  state enabled -> disabled; startable true -> Headphones are connected",
                  "info     connected, 0, [kesa] (transmitter off)",
                  "service  went away",
                  "service  came back",
                  "info     connected, 0, [kesa] (transmitter off)",
              }));
}

// No daemon is started, so the monitor reports "service  not running". Destroying the handset then
// removes the bus, and the monitor must exit with 3, the bus-failure status.
TEST(KesactlMonitor, EndsWhenTheBusGoes) {
    auto handset = std::make_unique<sim::Handset>();
    // Logs go to their own folder, which outlives the handset reset below.
    sim::TempDir logs;
    sim::Process monitor({{KESACTL_PATH, "--address", handset->system_bus().address(), "monitor"},
                          sim::server_environment(),
                          logs.path(),
                          "monitor",
                          {}});
    ASSERT_TRUE(sim::wait_until(
        [&] { return monitor.stdout_text().find("service  not running") != std::string::npos; },
        10s))
        << monitor.stderr_text();
    handset.reset();
    EXPECT_EQ(monitor.wait_for_exit(10s), 3);
    EXPECT_NE(monitor.stderr_text().find("kesactl: the connection to the bus at "),
              std::string::npos)
        << monitor.stderr_text();
}

} // namespace
