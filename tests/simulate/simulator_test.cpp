// The interactive simulator: scripts replay with the same narration, an outside client's
// changes are narrated, and the end of input or Ctrl-C leaves no process and no folder.
#include <gtest/gtest.h>

#include <fstream>

#include "base/process.h"
#include "base/run_tool.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "leftovers.h"
#include "narration_lines.h"
#include "simulator_program.h"

namespace {

using namespace std::chrono_literals;
using simulate_test::SimulatorProgram;

using simulate_test::expect_nothing_left;
using simulate_test::kReady;
using simulate_test::narration;
using simulate_test::printed_after;
using simulate_test::section;

// Orphans are adopted before each test; expect_nothing_left ends them again.
class Simulator : public ::testing::Test {
  protected:
    void SetUp() override { simulate_test::adopt_orphans(); }

    // The temporary ofstream is flushed and closed at the end of the statement, before the path is
    // returned; each call overwrites the same file.
    std::filesystem::path write_script(const std::string &text) {
        const std::filesystem::path script = folder_.path() / "scenario.txt";
        std::ofstream(script) << text;
        return script;
    }

    // Holds the script and the shots folder, and is the working folder of the outside tools the
    // tests run.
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
    // Each run starts a fresh program; narration() drops the run-specific start so both runs
    // compare whole.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        SimulatorProgram program(
            {"--script", script.string(), (folder_.path() / "shots").string()});
        // No line is sent: the script file supplies every command.
        program.close_input();
        /* Two lines were refused; the session went on. */
        EXPECT_EQ(program.wait_for_exit(180s), 1);
        // Checked before reading err_lines so both pipes have been read to their end.
        expect_nothing_left(program);
        EXPECT_EQ(program.err_lines(),
                  (std::vector<std::string>{
                      "kesa-simulate: line 8: unknown command \"frobnicate\" (help lists the "
                      "commands)",
                      "kesa-simulate: line 9: usage: headphones in|out"}));
        narrations.push_back(narration(program.out_lines()));
    }
    EXPECT_EQ(narrations[0], narrations[1]);
    // From "> headphones in" up to, not including, "> play": both headphone commands and what they
    // caused.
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
    // Turning the mixer on narrates only a chip change.
    EXPECT_EQ(section(narrations[0], "> mixer on", "> frobnicate"),
              (std::vector<std::string>{
                  "> mixer on",
                  "The sound card's \"KESA Function\" is set to On: audio goes out through the "
                  "transmitter.",
                  "  chip: tone_frequency=0 tone_deviation=0 tone_off_time=0 tone_on_time=0",
              }));
    // Nothing is narrated after the shutdown heading.
    EXPECT_EQ(narrations[0].back(),
              "== Shutting down: the status menu, kesad and the simulated handset.");
}

TEST_F(Simulator, NarratesAnOutsideClientAndEndsOnCtrlC) {
    SimulatorProgram program({"--interactive", (folder_.path() / "shots").string()});
    // On a timeout the standard error lines are printed to show why the start failed.
    ASSERT_TRUE(program.wait_for_line(kReady, 60s))
        << ::testing::PrintToString(program.err_lines());
    // The program prints its bus addresses as export lines; the client below reaches the daemon
    // through the system bus one.
    const std::string system_bus = program.exported("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_FALSE(system_bus.empty());
    EXPECT_FALSE(program.exported("DBUS_SESSION_BUS_ADDRESS").empty());

    // kesactl runs as a separate process, outside the simulator's own command loop.
    sim::Process client({{KESACTL_PATH, "--address", system_bus, "on"},
                         sim::server_environment(),
                         folder_.path(),
                         "kesactl",
                         {}});
    EXPECT_EQ(client.wait_for_exit(30s), 0) << client.stderr_text();
    // No frequency command was sent, so the menu shows the frequency the daemon already had.
    ASSERT_TRUE(
        program.wait_for_line("  status menu: FM transmitter | 95.0 MHz | status icon: on", 20s))
        << ::testing::PrintToString(program.out_lines());
    // `to` is left out, so the expected section ends before the chip line that follows the
    // properties change.
    EXPECT_EQ(section(narration(program.out_lines()), "== kesad, on its own or for another client:",
                      "  chip: power_level=150 tone_frequency=1760 tone_deviation=6750 "
                      "tone_off_time=2000 tone_on_time=50"),
              (std::vector<std::string>{
                  "== kesad, on its own or for another client:",
                  "  daemon: signal Changed()",
                  "  daemon: signal info(connected, 1, kesa)",
                  "  properties: state disabled -> enabled",
              }));

    // "call active" is sent as a session command; the status menu then shows the transmitter off.
    ASSERT_TRUE(program.send("call active"));
    ASSERT_TRUE(
        program.wait_for_line("  status menu: FM transmitter | Off | status icon: off", 20s));
    // SIGINT goes to the whole group, as Ctrl-C would; exit status 0 is expected.
    ASSERT_TRUE(program.interrupt());
    EXPECT_EQ(program.wait_for_exit(60s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
    EXPECT_EQ(program.out_lines().back(),
              "== Shutting down: the status menu, kesad and the simulated handset.");
}

// Closing input after three commands must end the session with status 0.
TEST_F(Simulator, TheEndOfInputEndsAnInteractiveSession) {
    SimulatorProgram program({"--interactive", (folder_.path() / "shots").string()});
    ASSERT_TRUE(program.send("help"));
    ASSERT_TRUE(program.send("kesactl on"));
    ASSERT_TRUE(program.send("restart"));
    program.close_input();
    EXPECT_EQ(program.wait_for_exit(120s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
    const std::vector<std::string> told = narration(program.out_lines());
    // The help text printed for "help" lists the restart command.
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "  restart              stop kesad and start it again: the stored "
                        "settings come back"),
              told.end());
    // The stored settings are printed when kesad starts again after the restart.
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

// With the v4l2 chip the narration shows modulator controls instead of the other chip's lines.
TEST_F(Simulator, NarratesAV4l2ModulatorAndPrintsHowV4l2CtlReachesIt) {
    SimulatorProgram program(
        {"--interactive", "--chip", "v4l2", (folder_.path() / "shots").string()});
    ASSERT_TRUE(program.send("kesactl on"));
    ASSERT_TRUE(program.send("kesactl freq 100.0"));
    ASSERT_TRUE(program.send("kesactl ps KesaFM"));
    ASSERT_TRUE(program.send("kesactl text OnAir"));
    ASSERT_TRUE(program.send("status"));
    // "KesaFM" (6) is padded with 2 spaces to 8 and "OnAir" (5) with 27 to 32, as the comment
    // further down explains.
    const std::string modulator_status =
        "  modulator: frequency 100.0 MHz, Mute=0, Tune Power Level=120, RDS PS Name=\"KesaFM  \", "
        "RDS Radio Text=\"OnAir" +
        std::string(27, ' ') + "\"";
    // Waits on the status output of the last command sent.
    ASSERT_TRUE(program.wait_for_line(modulator_status, 90s))
        << ::testing::PrintToString(program.out_lines());

    const std::vector<std::string> told = narration(program.out_lines());
    // Everything narrated for the frequency command, up to the next command's echo.
    EXPECT_EQ(section(told, "> kesactl freq 100.0", "> kesactl ps KesaFM"),
              (std::vector<std::string>{
                  "> kesactl freq 100.0",
                  "  kesactl: frequency: 100.0 MHz",
                  "  kesactl exit status: 0",
                  "  daemon: signal Changed()",
                  "  properties: frequency 95.0 MHz -> 100.0 MHz",
                  "  modulator: frequency 100.0 MHz, Tune Power Level=120",
                  "  status menu: FM transmitter | 100.0 MHz | status icon: on",
              }))
        << ::testing::PrintToString(told);
    /* The station name is padded to the control's step of 8, the text to its step of 32. */
    EXPECT_NE(std::find(told.begin(), told.end(), "  modulator: RDS PS Name=\"KesaFM  \""),
              told.end())
        << ::testing::PrintToString(told);
    // 5 letters plus 27 spaces make the 32-character step.
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "  modulator: RDS Radio Text=\"OnAir" + std::string(27, ' ') + "\""),
              told.end())
        << ::testing::PrintToString(told);

    /* The printed line, run by a shell while the handset is up, reads the modulator. */
    const std::string v4l2_ctl =
        printed_after(program.out_lines(), "== Its emulated devices, for standard tools:", "  ");
    // printed_after took the first two-space line after the heading, with the two spaces removed.
    ASSERT_NE(v4l2_ctl.find("v4l2-ctl -d /dev/radio0 --all"), std::string::npos) << v4l2_ctl;
    // Run through a shell while the program still runs.
    const sim::ToolOutput listing = sim::run_tool({{"sh", "-c", v4l2_ctl},
                                                   sim::current_environment_without({}),
                                                   folder_.path(),
                                                   "v4l2-ctl",
                                                   {}},
                                                  30s);
    EXPECT_EQ(listing.status, 0) << listing.err;
    // v4l2-ctl reports the 100.0 MHz set earlier with six decimals.
    EXPECT_NE(listing.out.find("100.000000 MHz"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("rds_ps_name"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("KesaFM"), std::string::npos) << listing.out;
    /* The sound card's line, likewise. */
    const std::string amixer = program.out_lines()[static_cast<std::size_t>(
        std::find(program.out_lines().begin(), program.out_lines().end(), "  " + v4l2_ctl) -
        program.out_lines().begin() + 1)];
    // The amixer line is the one right after the v4l2-ctl line; that line exists since
    // printed_after found it, and the lookup adds back the two spaces it removed.
    ASSERT_NE(amixer.find("amixer -D hw:0 contents"), std::string::npos) << amixer;
    const sim::ToolOutput contents = sim::run_tool(
        {{"sh", "-c", amixer}, sim::current_environment_without({}), folder_.path(), "amixer", {}},
        30s);
    EXPECT_EQ(contents.status, 0) << contents.err;
    // The sound card's contents must list the "KESA Function" control that "mixer on" sets.
    EXPECT_NE(contents.out.find("'KESA Function'"), std::string::npos) << contents.out;

    // End of input ends the session; the handset and its devices shut down with it.
    program.close_input();
    EXPECT_EQ(program.wait_for_exit(120s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
}

/* --modulator gives the mainline handset the modulator of a driver's shape, which the printed
 * v4l2-ctl line reads; a shape the simulator does not know, or the handset profile, is refused. */
TEST_F(Simulator, CarriesTheModulatorOfTheShapeAsked) {
    // Waits for kReady before reading the device lines, which are printed before the narration
    // starts.
    SimulatorProgram program({"--interactive", "--profile", "mainline", "--modulator", "keene",
                              (folder_.path() / "shots").string()});
    ASSERT_TRUE(program.wait_for_line(kReady, 90s))
        << ::testing::PrintToString(program.err_lines());
    const std::string v4l2_ctl =
        printed_after(program.out_lines(), "== Its emulated devices, for standard tools:", "  ");
    ASSERT_NE(v4l2_ctl.find("v4l2-ctl -d /dev/radio0 --all"), std::string::npos) << v4l2_ctl;
    const sim::ToolOutput listing = sim::run_tool({{"sh", "-c", v4l2_ctl},
                                                   sim::current_environment_without({}),
                                                   folder_.path(),
                                                   "v4l2-ctl",
                                                   {}},
                                                  30s);
    EXPECT_EQ(listing.status, 0) << listing.err;
    // The driver name shows the keene shape was used.
    EXPECT_NE(listing.out.find("Driver name      : radio-keene"), std::string::npos) << listing.out;
    // Default 0 but value 1: the control was written after the device was created.
    EXPECT_NE(listing.out.find("mute 0x00980909 (bool)   : default=0 value=1"), std::string::npos)
        << "muted by the daemon\n"
        << listing.out;
    program.close_input();
    EXPECT_EQ(program.wait_for_exit(120s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);

    // A shape the simulator does not know, and the handset profile with a modulator.
    for (const std::vector<std::string> &refused :
         {std::vector<std::string>{"--profile", "mainline", "--modulator", "si4712"},
          std::vector<std::string>{"--profile", "handset", "--modulator", "keene"}}) {
        SimulatorProgram wrong(refused);
        // Exit status 2 for a refused command line; each program object is destroyed at the end of
        // its iteration, and a still-running one gets SIGTERM.
        EXPECT_EQ(wrong.wait_for_exit(30s), 2) << ::testing::PrintToString(refused);
    }
}

} // namespace
