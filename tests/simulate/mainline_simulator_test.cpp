// The simulator in the mainline profile: the tour runs to its end through the sources of a
// current distribution and tells what each reported, an interactive session drives every word
// through those sources, and `authorization deny` has the daemon refuse kesactl's changes. A
// build without the handset component runs the mainline profile by default, with no status
// menu beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/bus_call.h"
#include "base/temp_dir.h"
#include "leftovers.h"
#include "narration_lines.h"
#include "simulator_program.h"

namespace {

using namespace std::chrono_literals;
using simulate_test::expect_nothing_left;
using simulate_test::narration;
using simulate_test::section;
using simulate_test::SimulatorProgram;

/* The status menu comes with the handset component. */
constexpr bool kStatusMenuBuilt = KESA_WITH_HANDSET;
/* kesa-panel's window comes with the window component. */
constexpr bool kPanelWindowBuilt = KESA_PANEL_WINDOW_BUILT;

// Exact whole-line match; a line with a variable part, such as the window line, needs its own
// predicate.
bool has_line(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/* The simulator's arguments for the mainline profile: named where the handset profile is the
 * default, left to the default where it is the only profile. */
std::vector<std::string> mainline(std::vector<std::string> arguments) {
    // Where the handset component is built, the handset profile is the default, so "--profile
    // mainline" goes in front: {"shots"} becomes {"--profile", "mainline", "shots"}. Otherwise the
    // arguments pass unchanged.
    if (KESA_WITH_HANDSET) {
        arguments.insert(arguments.begin(), {"--profile", "mainline"});
    }
    return arguments;
}

/* What a word made happen, with the status menu's last line (if any) where the build shows
 * it. */
std::vector<std::string> with_menu(std::vector<std::string> lines, const std::string &menu) {
    // An empty menu string means the word leaves no menu line to check, as for "usb charger"; a
    // build without the status menu expects no menu line at all.
    if (kStatusMenuBuilt && !menu.empty()) {
        lines.push_back(menu);
    }
    return lines;
}

// Fixture for every test. gtest builds a new fixture for each test, so each one gets its own
// temporary folder for its script and screenshots. SetUp makes this process the reaper of orphans
// before any simulator starts, so whatever the simulator leaves running is handed to this test.
class MainlineSimulator : public ::testing::Test {
  protected:
    void SetUp() override { simulate_test::adopt_orphans(); }

    // Every call writes the same scenario.txt, replacing the previous text.
    std::filesystem::path write_script(const std::string &text) {
        const std::filesystem::path script = folder_.path() / "scenario.txt";
        // The stream is a temporary, so the text is flushed and the file closed before the path is
        // returned and the simulator reads it.
        std::ofstream(script) << text;
        return script;
    }

    // Passed as the simulator's last argument. The tour test looks for pictures in it; the test
    // without a status menu checks it is never created.
    std::string shots() const { return (folder_.path() / "shots").string(); }

    sim::TempDir folder_;
};

// No script and no words: the tour runs its own steps and exits. The expected lines are checked
// for presence only, not for order.
TEST_F(MainlineSimulator, TheTourRunsToItsEndAndTellsEachSourcesReport) {
    SimulatorProgram program(mainline({shots()}));
    program.close_input();
    /* The tour ends with 0 only when the daemon answered every step as expected. */
    EXPECT_EQ(program.wait_for_exit(200s), 0) << ::testing::PrintToString(program.out_lines())
                                              << ::testing::PrintToString(program.err_lines());
    // Checked after the simulator has exited, so any process still running was left behind by it.
    expect_nothing_left(program);
    const std::vector<std::string> &told = program.out_lines();
    for (const char *line : {
             /* What the sources report at start. */
             "  jack control \"Headphone Jack\": unplugged",
             "  mixer element \"KESA Function\": Off",
             "  power supply \"usb\": online 0, usb_type \"[Unknown] SDP DCP CDP\"",
             "  radio switches: rfkill0 (wlan) soft 0 hard 0, rfkill1 (bluetooth) soft 0 hard 0",
             "  UPower: line_power_AC Online false",
             "  ModemManager: Modem/0 Calls []",
             /* Each change, as its source reported it. */
             "  mixer element \"KESA Function\": On",
             "  /proc/asound/card0/pcm0p/sub0/status: \"state: RUNNING\" (the kernel reports the "
             "card's playback substream running)",
             "  jack control \"Headphone Jack\": plugged",
             "  ModemManager: Modem/0 CallAdded Call/0 (state active)",
             "  ModemManager: Call/0 state active -> terminated",
             "  ModemManager: Modem/0 CallDeleted Call/0",
             "  radio switches: rfkill0 (wlan) soft 1 hard 0, rfkill1 (bluetooth) soft 1 hard 0 "
             "(uevent \"change\")",
             "  UPower: line_power_AC Online true",
             "Charger connected: power_level=117",
             "  UPower: line_power_AC Online false",
             "kesad exited with status 0",
             /* Written when the daemon ended: the frequency the tour tuned, switched off. */
             "  stored in the state file: frequency 107900, enabled false",
         }) {
        // The whole output is printed on failure, so a missing line can be looked for among what
        // was told.
        EXPECT_TRUE(has_line(told, line)) << line << "\n" << ::testing::PrintToString(told);
    }
    /* A screenshot of each step where the status menu is built, none where it is not. */
    const std::filesystem::path pictures = shots();
    // One picture stands for all: 02-switched-on.png exists exactly when the status menu is built.
    const bool any_picture = std::filesystem::exists(pictures / "02-switched-on.png");
    EXPECT_EQ(any_picture, kStatusMenuBuilt);
    // The notice and the pictures exclude each other: the notice is expected only where the menu
    // is not built.
    EXPECT_EQ(has_line(told, "No status menu: it comes with the handset component, which this "
                             "build leaves out; the narration follows the daemon alone, with no "
                             "screenshots."),
              !kStatusMenuBuilt);

    /* kesa-panel's window beside it: what it shows after a step, with its own screenshot. */
    const std::filesystem::path window_picture = pictures / "02-switched-on-window.png";
    // The window's picture sits beside the menu's picture with a "-window" suffix and exists
    // exactly when the window component is built.
    EXPECT_EQ(std::filesystem::exists(window_picture), kPanelWindowBuilt);
    if (kPanelWindowBuilt) {
        // The window line ends with its screenshot's path in parentheses. Its middle part after
        // the frequency is not fixed, so the line is matched by its start and end only.
        const std::string shot = "(screenshot " + window_picture.string() + ")";
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string &line) {
            return line.starts_with("  window: On the air | 107.9 MHz | ") && line.ends_with(shot);
        })) << ::testing::PrintToString(told);
    } else {
        EXPECT_TRUE(has_line(told, "No kesa-panel window: it comes with the window component, "
                                   "which this build leaves out; the narration goes on without "
                                   "it."));
    }
}

/* Every word of the session, and what it made the source report and the daemon do. The
 * status menu's banners are left out: a banner stays up for a while, so which ones a step
 * sees depends on timing. */
constexpr const char *kScenario = "kesactl on\n"
                                  "headphones in\n"
                                  "headphones out\n"
                                  "usb host\n"
                                  "usb none\n"
                                  "usb charger\n"
                                  "usb none\n"
                                  "call active\n"
                                  "call none\n"
                                  "mode offline\n"
                                  "mode normal\n"
                                  "kesactl on\n"
                                  "charger on\n"
                                  "charger off\n"
                                  "play\n"
                                  "mixer on\n"
                                  "modulator out\n"
                                  "modulator in\n"
                                  "region 3\n"
                                  "usb b_idle\n"
                                  "status\n";

// One word of the scenario, with the lines expected between it and the next word. status_menu
// defaults to empty for words that leave no menu line to check.
struct WordCase {
    WordCase(std::string command, std::vector<std::string> told, std::string status_menu = {})
        : command(std::move(command)), told(std::move(told)), status_menu(std::move(status_menu)) {}

    std::string command;
    std::vector<std::string> told;
    std::string status_menu; // its last line after the word, where the build shows it
};

// Menu line after the transmitter goes off. kOn is the line after it comes back on at 95.0 MHz.
const std::string kOff = "  status menu: FM transmitter | Off | status icon: off";
const std::string kOn = "  status menu: FM transmitter | 95.0 MHz | status icon: on";
// What the daemon writes to the modulator when it switches it on again; it is shared by every word
// that re-enables the transmitter.
const std::string kSwitchedOn = "  modulator: Mute=0, Tune Power Level=120, frequency 95.0 MHz, "
                                "Tune Power Level=120";

// The words left out here are checked elsewhere or not at all. "kesactl on" and "status" have no
// case, and "region 3" and "usb b_idle" are refused. Since told_for takes the first occurrence,
// "usb none" is checked right after "usb host", not after "usb charger".
const std::vector<WordCase> kWordCases = {
    {"headphones in",
     {"Headphones are plugged in.", "  jack control \"Headphone Jack\": plugged",
      "  daemon: signal Error(kesa_ni_cable_error)", "  daemon: signal Changed()",
      "  daemon: signal info(connected, 0, kesa)",
      "  properties: state enabled -> disabled; startable true -> Headphones are connected",
      "  modulator: Mute=1"},
     kOff},
    {"headphones out",
     {"The headphones are pulled out.", "  jack control \"Headphone Jack\": unplugged",
      "  daemon: signal Changed()", "  daemon: signal info(connected, 1, kesa)",
      "  properties: state disabled -> enabled; startable Headphones are connected -> true",
      kSwitchedOn},
     kOn},
    {"usb host",
     {"The USB cable is plugged into a computer's port.",
      "  power supply \"usb\": online 1, usb_type \"Unknown [SDP] DCP CDP\" (uevent \"change\")",
      "  daemon: signal Error(kesa_ni_usb_error)", "  daemon: signal Changed()",
      "  daemon: signal info(connected, 0, kesa)",
      "  properties: state enabled -> disabled; startable true -> Usb device is connected",
      "  modulator: Mute=1"},
     kOff},
    {"usb none",
     {"The USB cable is unplugged.",
      "  power supply \"usb\": online 0, usb_type \"[Unknown] SDP DCP CDP\" (uevent \"change\")",
      "  daemon: signal Changed()", "  daemon: signal info(connected, 1, kesa)",
      "  properties: state disabled -> enabled; startable Usb device is connected -> true",
      kSwitchedOn},
     kOn},
    /* A wall charger is no computer: the transmitter stays on. */
    {"usb charger",
     {"The USB cable is plugged into a wall charger.",
      "  power supply \"usb\": online 1, usb_type \"Unknown SDP [DCP] CDP\" (uevent "
      "\"change\")"}},
    {"call active",
     {"A call becomes active.", "  ModemManager: Modem/0 CallAdded Call/0 (state active)",
      "  daemon: signal Changed()", "  daemon: signal info(connected, 0, kesa)",
      "  properties: state enabled -> disabled", "  modulator: Mute=1"},
     kOff},
    {"call none",
     {"The call ends.", "  ModemManager: Call/0 state active -> terminated",
      "  ModemManager: Modem/0 CallDeleted Call/0", "  daemon: signal Changed()",
      "  daemon: signal info(connected, 1, kesa)", "  properties: state disabled -> enabled",
      kSwitchedOn},
     kOn},
    {"mode offline",
     {"Every radio is switched off (offline mode).",
      "  radio switches: rfkill0 (wlan) soft 1 hard 0, rfkill1 (bluetooth) soft 1 hard 0 "
      "(uevent \"change\")",
      "  daemon: signal Changed()", "  daemon: signal info(connected, 0, kesa)",
      "  properties: state enabled -> disabled; startable true -> Device is in offline mode",
      "  modulator: Mute=1"},
     kOff},
    /* Offline mode ends without switching the transmitter on again. */
    {"mode normal",
     {"The radios are switched on again (normal mode).",
      "  radio switches: rfkill0 (wlan) soft 0 hard 0, rfkill1 (bluetooth) soft 0 hard 0 "
      "(uevent \"change\")",
      "  properties: startable Device is in offline mode -> true"}},
    {"charger on",
     {"A charger is plugged in.", "  UPower: line_power_AC Online true",
      "  modulator: Tune Power Level=117"}},
    {"charger off",
     {"The charger is unplugged.", "  UPower: line_power_AC Online false",
      "  modulator: Tune Power Level=120"}},
    /* Playing while on: a modulator plays no signal tone, so the daemon shows nothing. */
    {"play",
     {"Audio plays through the sound card.",
      "  /proc/asound/card0/pcm0p/sub0/status: \"state: RUNNING\" (the kernel reports the "
      "card's playback substream running)"}},
    {"mixer on",
     {"The sound card's routing element is set to On: audio goes out through the transmitter.",
      "  mixer element \"KESA Function\": On"}},
    /* The transmitter goes off with it, and comes back on with the one plugged in next. */
    {"modulator out",
     {"The FM transmitter at /dev/radio0 is pulled out.",
      "  video4linux radio0 (uevent \"remove\")",
      "  daemon: signal Error(kesa_ni_transmitter_error)", "  daemon: signal Changed()",
      "  daemon: signal info(connected, 0, kesa)",
      "  properties: state enabled -> disabled; startable true -> No FM transmitter connected"},
     kOff},
    /* Plugged in on the air (its mute is off), it is muted before anything else is written. */
    {"modulator in",
     {"An FM transmitter is plugged in at /dev/radio1.", "  video4linux radio1 (uevent \"add\")",
      "  daemon: signal Changed()", "  daemon: signal info(connected, 1, kesa)",
      "  properties: state disabled -> enabled; startable No FM transmitter connected -> true",
      "  modulator: Mute=1, sub-carriers stereo rds, Pilot Tone Feature Enabled=1, Pilot Tone "
      "Frequency=19000, RDS Program ID=6099, Mute=1, Pre-Emphasis=1, RDS PS Name=\"Kavri   \", "
      "RDS Radio Text=\"                                \", Mute=0, Tune Power Level=120, "
      "frequency 95.0 MHz, Tune Power Level=120"},
     kOn},
};

// Banners are dropped because which ones a step sees depends on timing; both runs are compared
// without them.
std::vector<std::string> without_banners(const std::vector<std::string> &lines) {
    std::vector<std::string> kept;
    // Every line that is not a banner is kept, in order.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept), [](const std::string &line) {
        return !line.starts_with("  status menu banner: ");
    });
    return kept;
}

/* From "> COMMAND" to the next command, without the command line itself. */
std::vector<std::string> told_for(const std::vector<std::string> &lines,
                                  const std::string &command) {
    // Only the first "> command" is found, so a word used twice is checked where it first appears.
    auto begin = std::find(lines.begin(), lines.end(), "> " + command);
    if (begin == lines.end()) {
        // A word that was not run yields a placeholder such as ("play" not run), which never
        // equals an expected list, so the failure names the word.
        return {"(\"" + command + "\" not run)"};
    }
    // The block ends at the next line starting with "> ", or at the end of the narration for the
    // last word.
    auto end = std::find_if(begin + 1, lines.end(),
                            [](const std::string &line) { return line.starts_with("> "); });
    // The command line itself is excluded: the result starts just after it.
    return std::vector<std::string>(begin + 1, end);
}

// The same script runs twice and the two narrations must match, so each word has to have the same
// effect from run to run.
TEST_F(MainlineSimulator, EachWordDrivesItsSourceAndAScriptReplaysAlike) {
    const std::filesystem::path script = write_script(kScenario);
    std::vector<std::vector<std::string>> narrations;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        SimulatorProgram program(mainline({"--script", script.string(), shots()}));
        program.close_input();
        /* The handset profile's words were refused; the session went on. */
        EXPECT_EQ(program.wait_for_exit(180s), 1);
        expect_nothing_left(program);
        EXPECT_EQ(program.err_lines(),
                  (std::vector<std::string>{
                      "kesa-simulate: line 19: \"region\" is a command of the handset profile, "
                      "not of the mainline profile (help lists the commands)",
                      "kesa-simulate: line 20: usage: usb host|charger|none"}));
        // Only the narration, without banners, is kept from each run.
        narrations.push_back(without_banners(narration(program.out_lines())));
    }
    // Any difference between the runs fails here, before the word-by-word checks.
    EXPECT_EQ(narrations[0], narrations[1]);
    const std::vector<std::string> &told = narrations[0];
    for (const WordCase &word : kWordCases) {
        // Each word's block must match exactly, with the menu line appended where the build shows
        // it.
        EXPECT_EQ(told_for(told, word.command), with_menu(word.told, word.status_menu))
            << word.command;
    }
    // The closing "status" sums up the words: USB none from the last effective usb word, because
    // "usb b_idle" was refused; audio playing from "play"; routing on from "mixer on"; modulator
    // /dev/radio1 from "modulator in".
    EXPECT_TRUE(has_line(told, "  handset: headphones out, USB none, radio switches unblocked, "
                               "no call, charger off, audio playing, routing on, authorization "
                               "allow, modulator /dev/radio1"))
        << ::testing::PrintToString(told);
}

/* What the stand-in of polkit answers a client that asks for the transmitter's action, on the
 * bus the session exported. */
bool authorized(const std::string &system_bus) {
    // A connection of its own to the session's system bus, so the subject asking polkit is this
    // connection's unique name.
    kesa::ObjectOwner<GDBusConnection> connection = sim::open_bus_connection(system_bus);
    GVariantBuilder subject;
    // The subject's details: a "system-bus-name" subject identified by its "name".
    g_variant_builder_init(&subject, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(
        &subject, "{sv}", "name",
        g_variant_new_string(g_dbus_connection_get_unique_name(connection.get())));
    // CheckAuthorization takes the subject, the action id, details, flags 0 and an empty
    // cancellation id. It answers ((bba{ss})): authorized, challenge, details.
    sim::CallReply reply =
        sim::call_and_wait(connection.get(),
                           {"org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority",
                            "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization"},
                           g_variant_new("((sa{sv})sa{ss}us)", "system-bus-name", &subject,
                                         "com.kavri.KESa.control", nullptr, 0u, ""),
                           G_VARIANT_TYPE("((bba{ss}))"));
    // A failed call is reported here and then counts as not authorized.
    EXPECT_TRUE(reply.ok()) << reply.error;
    gboolean is_authorized = FALSE;
    if (reply.ok()) {
        // Only the first boolean is read; the challenge flag and the details are skipped.
        g_variant_get(reply.value.get(), "((bb@a{ss}))", &is_authorized, nullptr, nullptr);
    }
    return is_authorized != FALSE;
}

// An interactive session driven one word at a time: each send waits for its answer line before the
// next word, so every check follows the session's order. Authorization is checked both directly
// against polkit and through kesactl.
TEST_F(MainlineSimulator, AuthorizationDenyMakesKesactlsChangesFailAndAllowLetsThemThrough) {
    SimulatorProgram program(mainline({"--interactive", shots()}));
    // Nothing is sent or queried until the session reports itself ready.
    ASSERT_TRUE(program.wait_for_line(simulate_test::kReady, 60s))
        << ::testing::PrintToString(program.err_lines());
    // The session exports its system bus address. Without it, the polkit queries would have no bus
    // to use, so the test stops.
    const std::string system_bus = program.exported("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_FALSE(system_bus.empty());
    EXPECT_TRUE(authorized(system_bus));

    // After deny, both a direct polkit query and kesactl's change see the refusal.
    ASSERT_TRUE(program.send("authorization deny"));
    ASSERT_TRUE(program.wait_for_line("The authorization service (polkit) answers no from now on "
                                      "when a client asks for \"com.kavri.KESa.control\".",
                                      20s));
    EXPECT_FALSE(authorized(system_bus));
    /* The daemon asks polkit for every change: kesactl shows the refusal, and nothing
     * changed. */
    ASSERT_TRUE(program.send("kesactl on"));
    // Waiting for the exit status makes sure kesactl has finished before "status" is sent.
    ASSERT_TRUE(program.wait_for_line("  kesactl exit status: 1", 30s))
        << ::testing::PrintToString(program.out_lines());
    ASSERT_TRUE(program.send("status"));
    // "status" confirms that nothing changed: audio stopped, routing off, the first modulator,
    // authorization still denied.
    ASSERT_TRUE(program.wait_for_line("  handset: headphones out, USB none, radio switches "
                                      "unblocked, no call, charger off, audio stopped, routing "
                                      "off, authorization deny, modulator /dev/radio0",
                                      30s));
    // The block includes its start line but not its end line, so it holds exactly the word, the
    // refusal and kesactl's exit status.
    EXPECT_EQ(section(narration(program.out_lines()), "> kesactl on", "> status"),
              (std::vector<std::string>{"> kesactl on",
                                        "  kesactl: Not authorized to change the FM transmitter",
                                        "  kesactl exit status: 1"}))
        << ::testing::PrintToString(program.out_lines());
    // The daemon stayed disabled at its starting 95.0 MHz.
    EXPECT_TRUE(has_line(narration(program.out_lines()),
                         "  kesad: state disabled (startable: true), 95.0 MHz (band 88.1-107.9 "
                         "MHz, step 0.1 MHz), RDS name \"Kavri   \", RDS text \" \", interface "
                         "version 1"));

    ASSERT_TRUE(program.send("authorization allow"));
    ASSERT_TRUE(program.wait_for_line("The authorization service (polkit) answers yes from now on "
                                      "when a client asks for \"com.kavri.KESa.control\".",
                                      20s));
    // Polkit answers yes again before kesactl is tried, so the change below is expected to
    // succeed.
    EXPECT_TRUE(authorized(system_bus));
    ASSERT_TRUE(program.send("kesactl on"));
    // With allow, the same word now goes through and the daemon reports itself enabled.
    EXPECT_TRUE(program.wait_for_line("  kesactl: state: enabled", 30s))
        << ::testing::PrintToString(program.out_lines());

    program.close_input();
    // Closing input ends the session, which must exit with 0 even though kesactl failed once in
    // it.
    EXPECT_EQ(program.wait_for_exit(120s), 0) << ::testing::PrintToString(program.err_lines());
    expect_nothing_left(program);
}

#if !KESA_WITH_HANDSET
/* What this build lacks is refused in one line, before anything is brought up. */
TEST_F(MainlineSimulator, WithoutTheHandsetComponentItsProfileAndChipAreRefusedInOneLine) {
    // Each case pairs its arguments with the single standard-error line expected for them.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--profile", "handset"},
         "kesa-simulate: this build has no handset profile (it comes with the handset "
         "component, which needs GConf)"},
        {{"--interactive", "--chip", "handset"},
         "kesa-simulate: --chip handset needs the handset profile, which this build does not "
         "have (it comes with the handset component)"},
    };
    for (const auto &[arguments, refusal] : cases) {
        SimulatorProgram program(arguments);
        program.close_input();
        // Status 2 for these refusals, distinct from the 1 used for refused script lines in a
        // session that went on.
        EXPECT_EQ(program.wait_for_exit(30s), 2);
        expect_nothing_left(program);
        // The refusal is the only output: standard output must stay empty.
        EXPECT_EQ(program.err_lines(), std::vector<std::string>{refusal});
        EXPECT_TRUE(program.out_lines().empty()) << ::testing::PrintToString(program.out_lines());
    }
}

TEST_F(MainlineSimulator, WithoutTheStatusMenuAScreenshotIsRefusedAndTheSessionGoesOn) {
    // No profile argument is given, since mainline is the only profile in this build.
    const std::filesystem::path script = write_script("screenshot\nkesactl on\nstatus\n");
    SimulatorProgram program({"--script", script.string(), shots()});
    program.close_input();
    // Exit status 1 for the refused screenshot, even though the later words ran.
    EXPECT_EQ(program.wait_for_exit(120s), 1);
    expect_nothing_left(program);
    EXPECT_EQ(program.err_lines(),
              std::vector<std::string>{"kesa-simulate: line 1: no status menu to take a picture "
                                       "of (it comes with the handset component, which this "
                                       "build leaves out)"});
    const std::vector<std::string> told = narration(program.out_lines());
    EXPECT_TRUE(has_line(told, "  kesactl: state: enabled")) << ::testing::PrintToString(told);
    // The session reached its normal shutdown despite the refusal.
    EXPECT_TRUE(has_line(told, "== Shutting down: kesad and the simulated handset."));
    // Without a status menu, the screenshot folder is never created.
    EXPECT_FALSE(std::filesystem::exists(shots()));
}
#endif

} // namespace
