// The tray item of the real kesa-session against the real kesad in the mainline handset: its
// registration with the desktop's watcher (a stand-in), its properties and menu read over the
// session bus, the menu switching the transmitter, and the icon and title following changes
// that other clients and the platform make.
#include <linux/videodev2.h>

#include <functional>

#include "base/text_file.h"
#include "session_rig.h"

namespace {

using namespace sessiontest;

// Menu item ids passed to click() and menu_item(); none of them names the separator, which sits
// fourth in the menu between the window item and the now-playing item.
constexpr int kTransmitterOnItem = 1;
constexpr int kFrequencyItem = 2;
constexpr int kOpenWindowItem = 3;
constexpr int kNowPlayingItem = 5;

// Icon names the item reports as IconName: off, on, and blocked, which the rows below expect
// whenever headphones are connected, whether the transmitter was off or on.
constexpr const char *kOnIcon = "kesa-transmitter-on-symbolic";
constexpr const char *kOffIcon = "kesa-transmitter-off-symbolic";
constexpr const char *kBlockedIcon = "kesa-transmitter-blocked-symbolic";

class Tray : public SessionAgentTest {};

// The watcher runs before the agent starts, so registration happens at startup; a watcher that
// appears later is covered by its own test.
TEST_F(Tray, RegistersWithTheWatcherAndShowsTheTransmitterAndItsMenu) {
    start_watcher();
    start_agent();
    // Registration is asynchronous, so the test waits up to 15 s and then requires exactly one
    // entry, the agent's own item name, which also rules out a duplicate registration.
    ASSERT_TRUE(sim::wait_until([&] { return !registrations().empty(); }, 15s));
    EXPECT_EQ(registrations(), std::vector<std::string>{item_name()});

    EXPECT_EQ(item_string("Id"), "kesa");
    EXPECT_EQ(item_string("Category"), "Hardware");
    EXPECT_EQ(item_string("Status"), "Active");
    // The Menu property is an object path inside a variant; the assertion stops the test before
    // g_variant_get_string could be handed a null variant.
    const kesa::VariantOwner menu_path = item_property("Menu");
    ASSERT_TRUE(menu_path);
    EXPECT_STREQ(g_variant_get_string(menu_path.get(), nullptr), "/MenuBar");
    ASSERT_TRUE(tray_shows(kOffIcon, "FM transmitter: off"));
    EXPECT_EQ(tooltip(), std::make_pair(std::string("FM transmitter"), std::string("off")));

    // The five entries include the separator; the frequency entry is a disabled label showing the
    // value the daemon starts with, 88.1 MHz, and both check items start unchecked.
    const std::vector<MenuEntry> entries = menu();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].label, "Transmitter on");
    EXPECT_EQ(entries[0].toggle_type, "checkmark");
    EXPECT_EQ(entries[0].toggle_state, 0);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_EQ(entries[1].label, "88.1 MHz");
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_EQ(entries[2].label, "Open FM Transmitter…");
    EXPECT_EQ(entries[3].type, "separator");
    EXPECT_EQ(entries[4].label, "Show the playing song as radio text");
    EXPECT_EQ(entries[4].toggle_state, 0);
    // The agent reports each problem as a line on standard error, so any output at all fails the
    // test.
    EXPECT_EQ(agent_stderr(), "");
}

TEST_F(Tray, MenuSwitchesTheTransmitterOnAndOff) {
    start_agent();
    ASSERT_TRUE(tray_shows(kOffIcon, "FM transmitter: off"));
    // Taken before the first click so that the later comparison proves the menu layout was
    // announced again with a higher revision after the toggle.
    const std::uint32_t revision_off = menu_revision();

    click(kTransmitterOnItem);
    // The click travels through the agent to the daemon; the test waits on the daemon's own state
    // rather than the tray, then checks the modulator's mute control, where 0 means on air.
    ASSERT_TRUE(sim::wait_until([&] { return service_text("state") == "enabled"; }, 15s));
    EXPECT_EQ(handset().modulator().value(V4L2_CID_AUDIO_MUTE), 0) << "on air";
    // When on, the title carries the frequency and the station name instead of "off", and the
    // check item follows the state.
    ASSERT_TRUE(tray_shows(kOnIcon, "FM transmitter: 88.1 MHz, Kavri"));
    EXPECT_EQ(menu_item(kTransmitterOnItem).toggle_state, 1);
    EXPECT_GT(menu_revision(), revision_off);

    // A second click on the same item switches back; mute returns to 1 and the icon, title and
    // check item return to their off values.
    click(kTransmitterOnItem);
    ASSERT_TRUE(sim::wait_until([&] { return service_text("state") == "disabled"; }, 15s));
    EXPECT_EQ(handset().modulator().value(V4L2_CID_AUDIO_MUTE), 1) << "muted";
    ASSERT_TRUE(tray_shows(kOffIcon, "FM transmitter: off"));
    EXPECT_EQ(menu_item(kTransmitterOnItem).toggle_state, 0);
    EXPECT_EQ(agent_stderr(), "");
}

// Changes made by another client or by the platform, followed by the icon, title and menu.
struct FollowedChange {
    // Printed by PrintTo and used as the suffix of the instantiated test name.
    const char *name;
    // Applied to the handset once the tray shows the off state, so what follows is a reaction to
    // the change and not to startup.
    std::function<void(sim::Handset &)> change;
    const char *icon;
    const char *title;
    const char *frequency_label;
    // Set for a condition that changes while the transmitter is off, which only shows once the
    // menu is opened; the polling loop then opens the menu on every try.
    bool needs_opening = false;
};

// Lets googletest print a failing row by its name instead of as raw bytes.
void PrintTo(const FollowedChange &row, std::ostream *out) {
    *out << row.name;
}

class TrayFollows : public SessionAgentTest,
                    public ::testing::WithParamInterface<FollowedChange> {};

// The service announces its own changes and those of its clients; a condition that changes
// while the transmitter is off is seen when the menu opens.
TEST_P(TrayFollows, ChangesOfOtherClients) {
    const FollowedChange &row = GetParam();
    start_agent();
    ASSERT_TRUE(tray_shows(kOffIcon, "FM transmitter: off"));
    // Applied only after the off state is confirmed, so the initial tray cannot already match the
    // expected values by chance.
    row.change(handset());
    std::string seen;
    // Each poll builds "icon, title, label" and compares it with the row's triple, for example
    // "kesa-transmitter-off-symbolic, FM transmitter: off, 100.0 MHz"; on timeout the last
    // combination seen is printed.
    EXPECT_TRUE(sim::wait_until(
        [&] {
            if (row.needs_opening) {
                open_menu();
            }
            seen = item_string("IconName") + ", " + item_string("Title") + ", " +
                   menu_item(kFrequencyItem).label;
            return seen == std::string(row.icon) + ", " + row.title + ", " + row.frequency_label;
        },
        15s))
        << seen;
    EXPECT_EQ(agent_stderr(), "");
}

// Sets a daemon property through the handset's own client, as another client would. The assertion
// returns only from this helper, but the failure is still recorded against the test.
void set_ok(sim::Handset &handset, const char *property, GVariant *value) {
    const sim::CallReply reply = handset.client().set(property, value);
    ASSERT_TRUE(reply.ok()) << property << ": " << reply.error;
}

const FollowedChange kFollowedChanges[] = {
    {"frequency_while_off",
     [](sim::Handset &h) { set_ok(h, "frequency", g_variant_new_uint32(100000)); }, kOffIcon,
     "FM transmitter: off", "100.0 MHz"},
    {"switched_on_with_a_station_name",
     [](sim::Handset &h) {
         // The station name and frequency are set before the state, so the title expected when on
         // already shows 100.0 MHz and the name; the frequency value 100000 appears in the menu as
         // "100.0 MHz".
         set_ok(h, "rds_ps", g_variant_new_string("Kavri"));
         set_ok(h, "frequency", g_variant_new_uint32(100000));
         set_ok(h, "state", g_variant_new_string("enabled"));
     },
     kOnIcon, "FM transmitter: 100.0 MHz, Kavri", "100.0 MHz"},
    {"headphones_plugged_in", [](sim::Handset &h) { h.hands().headphones(true); }, kBlockedIcon,
     "FM transmitter: Headphones are connected", "88.1 MHz", true},
    {"headphones_plugged_in_while_on",
     [](sim::Handset &h) {
         // Enabled first, then headphones plugged in: the blocked icon replaces the on icon
         // without opening the menu, and the frequency label keeps the starting 88.1 MHz.
         set_ok(h, "state", g_variant_new_string("enabled"));
         h.hands().headphones(true);
     },
     kBlockedIcon, "FM transmitter: Headphones are connected", "88.1 MHz"},
};

// The name generator uses each row's name, so every case shows up as its own named test.
INSTANTIATE_TEST_SUITE_P(Tray, TrayFollows, ::testing::ValuesIn(kFollowedChanges),
                         [](const auto &row) { return std::string(row.param.name); });

// The agent starts with no watcher on the bus; it must keep running and showing its item, then
// register once a watcher appears, still without writing anything to standard error.
TEST_F(Tray, RegistersWithAWatcherThatAppearsLater) {
    start_agent();
    ASSERT_TRUE(tray_shows(kOffIcon, "FM transmitter: off"));
    EXPECT_TRUE(agent().running());
    start_watcher();
    ASSERT_TRUE(sim::wait_until([&] { return !registrations().empty(); }, 15s));
    EXPECT_EQ(registrations(), std::vector<std::string>{item_name()});
    EXPECT_TRUE(agent().running());
    EXPECT_EQ(agent_stderr(), "") << "waiting for a watcher is no error";
}

// A refused switch: the service's text stays in the menu and the tooltip until the service
// changes again, and is one line on standard error.
struct RefusedSwitch {
    const char *name;
    // Applied before the agent starts, so the agent's first tray already reflects the condition
    // that makes the switch fail.
    std::function<void(sim::Handset &)> refuse;
    // A later change of the service that should clear the shown refusal.
    std::function<void(sim::Handset &)> next_change;
    const char *icon;
    const char *title;
    // The service's text, appended to the check item's label in parentheses and also written as
    // the single error line.
    const char *refusal;
    // The expected second part of the tooltip after the refused click.
    const char *tooltip_text;
};

void PrintTo(const RefusedSwitch &row, std::ostream *out) {
    *out << row.name;
}

class TrayRefusal : public SessionAgentTest, public ::testing::WithParamInterface<RefusedSwitch> {};

TEST_P(TrayRefusal, ShownUntilTheNextChange) {
    const RefusedSwitch &row = GetParam();
    // The refusal condition is set before start_agent, so tray_shows checks the icon and title the
    // agent shows from the start.
    row.refuse(handset());
    start_agent();
    ASSERT_TRUE(tray_shows(row.icon, row.title, true));

    click(kTransmitterOnItem);
    // For example "Transmitter on (Not authorized to change the FM transmitter)".
    const std::string label = std::string("Transmitter on (") + row.refusal + ")";
    ASSERT_TRUE(sim::wait_until([&] { return menu_item(kTransmitterOnItem).label == label; }, 15s))
        << menu_item(kTransmitterOnItem).label;
    EXPECT_EQ(tooltip().second, row.tooltip_text);
    // The daemon's state remains disabled, which confirms the switch was refused rather than
    // merely reported late.
    EXPECT_EQ(service_text("state"), "disabled");
    // The refusal appears on standard error exactly once, as one line ending in a newline.
    EXPECT_EQ(agent_stderr(),
              std::string("kesa-session: the transmitter was not switched: ") + row.refusal + "\n");

    row.next_change(handset());
    ASSERT_TRUE(sim::wait_until(
        [&] {
            // The menu is opened on each poll so the agent refreshes its entries after the
            // service's next change.
            open_menu();
            return menu_item(kTransmitterOnItem).label == "Transmitter on";
        },
        15s));
    // The tooltip must no longer contain the refusal text once the label has reverted.
    EXPECT_EQ(tooltip().second.find(row.refusal), std::string::npos) << tooltip().second;
}

const RefusedSwitch kRefusedSwitches[] = {
    {"not_authorized", [](sim::Handset &h) { ASSERT_TRUE(h.polkit().allow(false)); },
     [](sim::Handset &h) {
         // Authorization is granted again and the frequency changed, which gives the service a
         // change to announce and clears the shown refusal.
         ASSERT_TRUE(h.polkit().allow(true));
         set_ok(h, "frequency", g_variant_new_uint32(100000));
     },
     kOffIcon, "FM transmitter: off", "Not authorized to change the FM transmitter",
     "off\nNot authorized to change the FM transmitter"},
    /* The reason is the state's own text already: said once in the tooltip. */
    {"headphones_in", [](sim::Handset &h) { h.hands().headphones(true); },
     [](sim::Handset &h) { h.hands().headphones(false); }, kBlockedIcon,
     "FM transmitter: Headphones are connected", "Headphones are connected",
     "Headphones are connected"},
};

INSTANTIATE_TEST_SUITE_P(Tray, TrayRefusal, ::testing::ValuesIn(kRefusedSwitches),
                         [](const auto &row) { return std::string(row.param.name); });

// A second agent started in the same session must exit with status 0 and one explanatory line
// while the first one keeps running.
TEST_F(Tray, SecondAgentInTheSessionLeavesWithOneLine) {
    start_agent();
    sim::Process second(sim::ProcessSpec{.argv = {KESA_SESSION_PATH},
                                         .environment = agent_environment(),
                                         .log_dir = folder(),
                                         .log_name = "second-agent",
                                         .working_dir = {}});
    EXPECT_EQ(second.wait_for_exit(15s), 0);
    EXPECT_EQ(second.stderr_text(),
              "kesa-session: another kesa-session already runs in this session; leaving it be\n");
    EXPECT_TRUE(agent().running());
}

// "Open FM Transmitter…" starts what the window's desktop file says, found through
// XDG_DATA_DIRS; here a command that leaves a mark.
TEST_F(Tray, OpenWindowStartsTheWindowsDesktopFile) {
    // The desktop file's Exec line touches this path, so its appearance proves the agent ran that
    // command.
    const std::filesystem::path mark = applications_dir() / "window-opened";
    sim::write_text_file(applications_dir() / "com.kavri.KESa.Panel.desktop",
                         "[Desktop Entry]\nType=Application\nName=FM Transmitter\n"
                         "Exec=touch " +
                             mark.string() + "\n");
    start_agent();
    click(kOpenWindowItem);
    // Up to 15 s for the launched command to create the mark file.
    EXPECT_TRUE(sim::wait_until([&] { return std::filesystem::exists(mark); }, 15s));
    EXPECT_EQ(agent_stderr(), "");
}

// With no desktop file installed, the click costs one stderr line naming the missing file, and the
// agent stays up.
TEST_F(Tray, OpenWindowWithoutTheDesktopFileIsOneLine) {
    start_agent();
    click(kOpenWindowItem);
    EXPECT_TRUE(sim::wait_until([&] { return !agent_stderr().empty(); }, 15s));
    EXPECT_EQ(agent_stderr(), "kesa-session: cannot open the FM transmitter window: "
                              "com.kavri.KESa.Panel.desktop is not installed\n");
    EXPECT_TRUE(agent().running());
}

// The check item is the lasting setting: written to the key file, read by the next agent.
TEST_F(Tray, NowPlayingCheckItemIsKeptInTheSettingsFile) {
    start_agent();
    click(kNowPlayingItem);
    ASSERT_TRUE(sim::wait_until([&] { return menu_item(kNowPlayingItem).toggle_state == 1; }, 15s));
    // The key must directly follow the section header, written as a boolean "true".
    EXPECT_NE(sim::read_text_file(settings_path()).find("[now-playing]\nenabled=true"),
              std::string::npos)
        << sim::read_text_file(settings_path());

    // A fresh agent must read the setting back from the file; the check runs right after the
    // restart, with no wait.
    stop_agent();
    start_agent();
    EXPECT_EQ(menu_item(kNowPlayingItem).toggle_state, 1);
    click(kNowPlayingItem);
    ASSERT_TRUE(sim::wait_until([&] { return menu_item(kNowPlayingItem).toggle_state == 0; }, 15s));
    // Unchecking rewrites the same key as "false".
    EXPECT_NE(sim::read_text_file(settings_path()).find("enabled=false"), std::string::npos);
    EXPECT_EQ(agent_stderr(), "");
}

// A value that is not a boolean counts as unchecked and costs exactly one stderr line, which must
// name the settings file's path.
TEST_F(Tray, DamagedSettingsFileIsOneLineAndCountsAsOff) {
    // The settings directory does not exist before any agent has run, so it is created before the
    // damaged file is written.
    std::filesystem::create_directories(settings_path().parent_path());
    sim::write_text_file(settings_path(), "[now-playing]\nenabled=perhaps\n");
    start_agent();
    EXPECT_EQ(menu_item(kNowPlayingItem).toggle_state, 0);
    const std::string lines = agent_stderr();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find(settings_path().string()), std::string::npos) << lines;
}

} // namespace
