// The interactive simulator: scripts replay with the same narration, an outside client's
// changes are narrated, and the end of input or Ctrl-C leaves no process and no folder.
#include <gtest/gtest.h>

#include <fstream>

#include "base/process.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "leftovers.h"
#include "simulator_program.h"

namespace {

using namespace std::chrono_literals;
using simulate_test::SimulatorProgram;

constexpr const char *kReady =
    "Type help for the commands; the end of the input or Ctrl-C ends the session.";

// The narration after the handset is ready: what a script makes happen, without the folders,
// bus addresses and display numbers of one run.
std::vector<std::string> narration(const std::vector<std::string> &lines) {
    auto ready = std::find(lines.begin(), lines.end(), kReady);
    return ready == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(ready + 1, lines.end());
}

std::vector<std::string> section(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to) {
    auto begin = std::find(lines.begin(), lines.end(), from);
    auto end = std::find(begin, lines.end(), to);
    return std::vector<std::string>(begin, end);
}

/* Right after the program ended: a process it left behind is handed to the test, and would
 * keep its output open. */
void expect_nothing_left(SimulatorProgram &program) {
    EXPECT_EQ(simulate_test::end_adopted_processes(5s), std::vector<std::string>{});
    EXPECT_EQ(simulate_test::entries_left(program.temp_folder()), std::vector<std::string>{});
    EXPECT_TRUE(program.wait_for_output_end(10s));
}

class Simulator : public ::testing::Test {
  protected:
    void SetUp() override { simulate_test::adopt_orphans(); }

    std::filesystem::path write_script(const std::string &text) {
        const std::filesystem::path script = folder_.path() / "scenario.txt";
        std::ofstream(script) << text;
        return script;
    }

    sim::TempDir folder_;
};

constexpr const char *kScenario = "# On, headphones in, and out again within the resume window.\n"
                                  "kesactl on\n"
                                  "kesactl freq 100.0\n"
                                  "headphones in\n"
                                  "headphones out\n"
                                  "play\n"
                                  "mixer on\n"
                                  "frobnicate\n"
                                  "headphones sideways\n"
                                  "stop\n"
                                  "charger on\n"
                                  "status\n";

TEST_F(Simulator, AScriptReplaysWithTheSameNarrationAndLeavesNothingBehind) {
    const std::filesystem::path script = write_script(kScenario);
    std::vector<std::vector<std::string>> narrations;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        SimulatorProgram program(
            {"--script", script.string(), (folder_.path() / "shots").string()});
        program.close_input();
        /* Two lines were refused; the session went on. */
        EXPECT_EQ(program.wait_for_exit(180s), 1);
        expect_nothing_left(program);
        EXPECT_EQ(program.err_lines(),
                  (std::vector<std::string>{
                      "kesa-simulate: line 8: unknown command \"frobnicate\" (help lists the "
                      "commands)",
                      "kesa-simulate: line 9: usage: headphones in|out"}));
        narrations.push_back(narration(program.out_lines()));
    }
    EXPECT_EQ(narrations[0], narrations[1]);
    EXPECT_EQ(section(narrations[0], "> headphones in", "> play"),
              (std::vector<std::string>{
                  "> headphones in",
                  "Headphones are plugged in.",
                  "  daemon: signal Error(kesa_ni_cable_error)",
                  "  daemon: signal Changed()",
                  "  daemon: signal info(connected, 0, kesa)",
                  "  properties: state enabled -> disabled; startable true -> Headphones are "
                  "connected",
                  "  chip: tone_frequency=0 tone_deviation=0 tone_off_time=0 tone_on_time=0",
                  "  radio: mute on",
                  "  status menu banner: FM transmitter switched off: headphones are connected",
                  "  status menu: FM transmitter | Off | status icon: off",
                  "> headphones out",
                  "The headphones are pulled out.",
                  "  daemon: signal Changed()",
                  "  daemon: signal info(connected, 1, kesa)",
                  "  properties: state disabled -> enabled; startable Headphones are connected "
                  "-> true",
                  "  chip: power_level=150 tone_frequency=1760 tone_deviation=6750 "
                  "tone_off_time=2000 tone_on_time=50",
                  "  radio: mute off, tuner set, tuner query, tuner value 1600 (1/16 MHz)",
                  "  status menu: FM transmitter | 100.0 MHz | status icon: on",
              }));
    EXPECT_EQ(section(narrations[0], "> mixer on", "> frobnicate"),
              (std::vector<std::string>{
                  "> mixer on",
                  "The sound card's \"KESA Function\" is set to On: audio goes out through the "
                  "transmitter.",
                  "  chip: tone_frequency=0 tone_deviation=0 tone_off_time=0 tone_on_time=0",
              }));
    EXPECT_EQ(narrations[0].back(),
              "== Shutting down: the status menu, kesad and the simulated handset.");
}

TEST_F(Simulator, NarratesAnOutsideClientAndEndsOnCtrlC) {
    SimulatorProgram program({"--interactive", (folder_.path() / "shots").string()});
    ASSERT_TRUE(program.wait_for_line(kReady, 60s))
        << ::testing::PrintToString(program.err_lines());
    const std::string system_bus = program.exported("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_FALSE(system_bus.empty());
    EXPECT_FALSE(program.exported("DBUS_SESSION_BUS_ADDRESS").empty());

    sim::Process client({{KESACTL_PATH, "--address", system_bus, "on"},
                         sim::server_environment(),
                         folder_.path(),
                         "kesactl",
                         {}});
    EXPECT_EQ(client.wait_for_exit(30s), 0) << client.stderr_text();
    ASSERT_TRUE(
        program.wait_for_line("  status menu: FM transmitter | 95.0 MHz | status icon: on", 20s))
        << ::testing::PrintToString(program.out_lines());
    EXPECT_EQ(section(narration(program.out_lines()), "== kesad, on its own or for another client:",
                      "  chip: power_level=150 tone_frequency=1760 tone_deviation=6750 "
                      "tone_off_time=2000 tone_on_time=50"),
              (std::vector<std::string>{
                  "== kesad, on its own or for another client:",
                  "  daemon: signal Changed()",
                  "  daemon: signal info(connected, 1, kesa)",
                  "  properties: state disabled -> enabled",
              }));

    ASSERT_TRUE(program.send("call active"));
    ASSERT_TRUE(
        program.wait_for_line("  status menu: FM transmitter | Off | status icon: off", 20s));
    ASSERT_TRUE(program.interrupt());
    EXPECT_EQ(program.wait_for_exit(60s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
    EXPECT_EQ(program.out_lines().back(),
              "== Shutting down: the status menu, kesad and the simulated handset.");
}

TEST_F(Simulator, TheEndOfInputEndsAnInteractiveSession) {
    SimulatorProgram program({"--interactive", (folder_.path() / "shots").string()});
    ASSERT_TRUE(program.send("help"));
    ASSERT_TRUE(program.send("kesactl on"));
    ASSERT_TRUE(program.send("restart"));
    program.close_input();
    EXPECT_EQ(program.wait_for_exit(120s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
    const std::vector<std::string> told = narration(program.out_lines());
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "  restart              stop kesad and start it again: the stored "
                        "settings come back"),
              told.end());
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "  stored in GConf: frequency 95000, enabled false; the daemon starts "
                        "switched off and tuned to the stored frequency"),
              told.end())
        << ::testing::PrintToString(told);
    /* The stop has muted the chip, and the status menu no longer shows it on air. */
    EXPECT_EQ(section(told,
                      "kesad is stopped (SIGTERM) and started again, as after a reboot of the "
                      "handset.",
                      "  kesad starts again:"),
              (std::vector<std::string>{
                  "kesad is stopped (SIGTERM) and started again, as after a reboot of the "
                  "handset.",
                  "  chip: tone_frequency=0 tone_deviation=0 tone_off_time=0 tone_on_time=0",
                  "  radio: mute on",
                  "  status menu: FM transmitter | Off | status icon: off",
              }))
        << ::testing::PrintToString(told);
}

} // namespace
