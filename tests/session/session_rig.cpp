/*
 * Implements the fixture for the session agent's tests. SetUp starts the simulated handset and a
 * private session bus under the test's temporary folder, start_agent runs kesa-session with its
 * buses and XDG folders pointed into that folder, and the helpers then talk to it over the session
 * bus. Reads of the tray item and its menu go to the agent's item name, which is built from the
 * agent's pid, so they need start_agent first. Watcher and player mocks come from python-dbusmock
 * templates and stay in members until TearDown, which stops the agent before dropping them.
 */
#include "session_rig.h"

#include <linux/videodev2.h>

#include <cstdio>
#include <fstream>

#include "base/environment.h"
#include "base/text_file.h"
#include "values.h"

namespace sessiontest {

namespace {

// Interface names for the calls below; kFrequencyItem is the menu id whose label agent_caught_up
// compares with the frequency it has just set.
constexpr const char *kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char *kMenuInterface = "com.canonical.dbusmenu";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";
constexpr int kFrequencyItem = 2;

// Templates are read from the source tree under tests/session/dbusmock, found through
// KESA_SOURCE_DIR.
std::filesystem::path mock_template(const char *name) {
    return std::filesystem::path(KESA_SOURCE_DIR) / "tests" / "session" / "dbusmock" / name;
}

// Asks the bus daemon itself. A failed call leaves owned FALSE, so an error reads as "no owner"
// and pollers keep waiting instead of failing.
bool name_has_owner(GDBusConnection *bus, const std::string &name) {
    const sim::CallReply reply = sim::call_and_wait(
        bus,
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner"},
        g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"));
    gboolean owned = FALSE;
    if (reply.ok()) {
        g_variant_get(reply.value.get(), "(b)", &owned);
    }
    return owned != FALSE;
}

// Turns one (ia{sv}av) layout node into a MenuEntry. A property the node does not carry keeps the
// MenuEntry default, so a node without "visible" stays visible. The nullptr for av skips the
// node's children.
MenuEntry entry_of(GVariant *layout) {
    MenuEntry entry;
    GVariant *properties = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &entry.id, &properties, nullptr);
    const kesa::VariantOwner owned(properties);
    // The &s lookups borrow strings from properties, so each is copied into entry before owned
    // releases properties at return.
    const gchar *text = nullptr;
    if (g_variant_lookup(properties, "type", "&s", &text)) {
        entry.type = text;
    }
    if (g_variant_lookup(properties, "label", "&s", &text)) {
        entry.label = text;
    }
    if (g_variant_lookup(properties, "toggle-type", "&s", &text)) {
        entry.toggle_type = text;
    }
    gboolean flag = TRUE;
    if (g_variant_lookup(properties, "enabled", "b", &flag)) {
        entry.enabled = flag != FALSE;
    }
    if (g_variant_lookup(properties, "visible", "b", &flag)) {
        entry.visible = flag != FALSE;
    }
    gint32 state = -1;
    if (g_variant_lookup(properties, "toggle-state", "i", &state)) {
        entry.toggle_state = state;
    }
    return entry;
}

} // namespace

// Walks byte by byte, writing the single byte '\x99' for each two-byte UTF-8 "ü" and copying every
// other byte unchanged. For example, "Müde" in 5 bytes becomes 4 bytes. Other non-ASCII characters
// pass through as they are.
std::string in_rds_characters(const std::string &text) {
    std::string converted;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // compare takes at most two bytes from at, so at the last byte the shorter piece never
        // matches. On a match, ++at skips the second byte of the pair.
        if (text.compare(at, 2, "ü") == 0) {
            converted += '\x99';
            ++at;
        } else {
            converted += text[at];
        }
    }
    return converted;
}

// The handset must be serving first, since agent_environment reads its system bus address. A
// failed ASSERT_TRUE returns from SetUp, and gtest then does not run the test body.
void SessionAgentTest::SetUp() {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.chip = sim::Chip::v4l2;
    handset_ = std::make_unique<sim::Handset>(options);
    ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
    // home is created before it is handed to the session bus, and applications_dir so that the
    // agent's XDG_DATA_DIRS names an existing folder.
    std::filesystem::create_directories(folder_.path() / "home");
    std::filesystem::create_directories(applications_dir());
    session_bus_ = sim::PrivateBus::session(folder_.path() / "home");
}

// The agent is stopped first, while the player and watcher mocks it talks to are still on the bus.
void SessionAgentTest::TearDown() {
    stop_agent();
    players_.clear();
    watcher_.reset();
}

// Starts from the server environment and points both bus addresses, HOME and the XDG folders into
// the test's folder. This puts settings_path under the agent's XDG_CONFIG_HOME and
// applications_dir under its XDG_DATA_DIRS.
sim::Environment SessionAgentTest::agent_environment() const {
    sim::Environment environment = sim::server_environment();
    environment["DBUS_SYSTEM_BUS_ADDRESS"] = handset_->system_bus().address();
    environment["DBUS_SESSION_BUS_ADDRESS"] = session_bus_->address();
    environment["HOME"] = (folder_.path() / "home").string();
    environment["XDG_CONFIG_HOME"] = (folder_.path() / "config").string();
    environment["XDG_DATA_HOME"] = (folder_.path() / "data-home").string();
    environment["XDG_DATA_DIRS"] = (folder_.path() / "data").string();
    return environment;
}

// agent_runs_ gives each run its own log: the first start logs as kesa-session-1, and a restart in
// the same test as kesa-session-2.
void SessionAgentTest::start_agent() {
    agent_ = std::make_unique<sim::Process>(sim::ProcessSpec{
        .argv = {KESA_SESSION_PATH},
        .environment = agent_environment(),
        .log_dir = folder_.path(),
        .log_name = "kesa-session-" + std::to_string(++agent_runs_),
        .working_dir = {},
    });
    // The wait also ends if the agent exits, so the next assertion reports a crash at once with
    // its stderr rather than after 20 seconds.
    ASSERT_TRUE(sim::wait_until(
        [&] {
            return !agent_->running() || name_has_owner(session_bus_->connection(), item_name());
        },
        20s));
    ASSERT_TRUE(agent_->running()) << agent_->stderr_text();
}

// nullopt when start_agent was never called; otherwise the status that terminate returns.
std::optional<int> SessionAgentTest::stop_agent() {
    if (!agent_) {
        return std::nullopt;
    }
    return agent_->terminate();
}

bool SessionAgentTest::session_name_owned(const std::string &name) {
    return name_has_owner(session_bus_->connection(), name);
}

// Built from the running agent's pid, so pid 4321 gives org.kde.StatusNotifierItem-4321-1. agent_
// must be set.
std::string SessionAgentTest::item_name() const {
    return "org.kde.StatusNotifierItem-" + std::to_string(agent_->pid()) + "-1";
}

std::filesystem::path SessionAgentTest::settings_path() const {
    return folder_.path() / "config" / "kesa" / "session.conf";
}

std::filesystem::path SessionAgentTest::applications_dir() const {
    return folder_.path() / "data" / "applications";
}

// Calls Properties.Get on the item interface. A failed call adds a non-fatal failure and returns
// an empty owner, which item_string and tooltip check for.
kesa::VariantOwner SessionAgentTest::item_property(const char *name) {
    const std::string item = item_name();
    sim::CallReply reply = sim::call_and_wait(
        session_bus_->connection(), {item.c_str(), "/StatusNotifierItem", kProperties, "Get"},
        g_variant_new("(ss)", kItemInterface, name), G_VARIANT_TYPE("(v)"));
    if (!reply.ok()) {
        ADD_FAILURE() << "Get " << name << ": " << reply.error;
        return nullptr;
    }
    GVariant *value = nullptr;
    g_variant_get(reply.value.get(), "(v)", &value);
    return kesa::VariantOwner(value);
}

std::string SessionAgentTest::item_string(const char *name) {
    const kesa::VariantOwner value = item_property(name);
    // A failed read and a value of another type both give a fixed text, so comparisons with an
    // expected name simply fail.
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
        return "(not a string)";
    }
    return g_variant_get_string(value.get(), nullptr);
}

std::pair<std::string, std::string> SessionAgentTest::tooltip() {
    const kesa::VariantOwner value = item_property("ToolTip");
    // Of the tooltip's four members, only the last two strings are taken. They are copied into the
    // returned pair before value is released.
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(sa(iiay)ss)"))) {
        return {"(no tooltip)", ""};
    }
    const gchar *title = nullptr;
    const gchar *text = nullptr;
    g_variant_get(value.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &text);
    return {title, text};
}

// Polls for up to 15 seconds, reading IconName and Title afresh each round. On timeout it prints
// the last values seen, so the log shows what the tray showed instead.
bool SessionAgentTest::tray_shows(const std::string &icon, const std::string &title, bool opening) {
    std::string seen_icon;
    std::string seen_title;
    const bool shown = sim::wait_until(
        [&] {
            if (opening) {
                open_menu();
            }
            seen_icon = item_string("IconName");
            seen_title = item_string("Title");
            return seen_icon == icon && seen_title == title;
        },
        15s);
    if (!shown) {
        std::fprintf(stderr, "tray shows %s, \"%s\"\n", seen_icon.c_str(), seen_title.c_str());
    }
    return shown;
}

// GetLayout is asked for the root (id 0) at unlimited depth (-1) with every property (an empty
// name list). Only the root's direct children are kept, in the agent's order. Each child is boxed
// in a variant, so both the box and the unboxed layout are released per round.
std::vector<MenuEntry> SessionAgentTest::menu() {
    const std::string item = item_name();
    const sim::CallReply reply = sim::call_and_wait(
        session_bus_->connection(), {item.c_str(), "/MenuBar", kMenuInterface, "GetLayout"},
        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
        G_VARIANT_TYPE("(u(ia{sv}av))"));
    std::vector<MenuEntry> entries;
    if (!reply.ok()) {
        ADD_FAILURE() << "GetLayout: " << reply.error;
        return entries;
    }
    GVariant *children = nullptr;
    g_variant_get(reply.value.get(), "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
    const kesa::VariantOwner owned(children);
    GVariantIter iter;
    g_variant_iter_init(&iter, children);
    while (GVariant *child = g_variant_iter_next_value(&iter)) {
        const kesa::VariantOwner boxed(child);
        const kesa::VariantOwner layout(g_variant_get_variant(child));
        entries.push_back(entry_of(layout.get()));
    }
    return entries;
}

// Depth 0 asks for the root without children, since only the revision number is read. A failed
// call gives 0.
std::uint32_t SessionAgentTest::menu_revision() {
    const std::string item = item_name();
    const sim::CallReply reply = sim::call_and_wait(
        session_bus_->connection(), {item.c_str(), "/MenuBar", kMenuInterface, "GetLayout"},
        g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0)),
        G_VARIANT_TYPE("(u(ia{sv}av))"));
    guint32 revision = 0;
    if (reply.ok()) {
        g_variant_get(reply.value.get(), "(u(ia{sv}av))", &revision, nullptr, nullptr, nullptr);
    }
    return revision;
}

// Fetches the whole menu on each call. An absent id adds a failure and returns a default MenuEntry
// with id 0 and an empty label.
MenuEntry SessionAgentTest::menu_item(int id) {
    for (const MenuEntry &entry : menu()) {
        if (entry.id == id) {
            return entry;
        }
    }
    ADD_FAILURE() << "the menu has no item " << id;
    return {};
}

void SessionAgentTest::open_menu() {
    const std::string item = item_name();
    const sim::CallReply reply = sim::call_and_wait(
        session_bus_->connection(), {item.c_str(), "/MenuBar", kMenuInterface, "AboutToShow"},
        g_variant_new("(i)", 0), G_VARIANT_TYPE("(b)"));
    ASSERT_TRUE(reply.ok()) << reply.error;
}

void SessionAgentTest::click(int id) {
    const std::string item = item_name();
    // Event sends the item id, the event name, an int32 0 as data and a timestamp of 0. A nullptr
    // reply type leaves the reply's shape unchecked.
    const sim::CallReply reply = sim::call_and_wait(
        session_bus_->connection(), {item.c_str(), "/MenuBar", kMenuInterface, "Event"},
        g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
    ASSERT_TRUE(reply.ok()) << reply.error;
}

// A second call replaces the earlier watcher, which its unique_ptr then destroys. A failed start
// is only a non-fatal expectation, so the reference is returned either way.
sim::DbusmockService &SessionAgentTest::start_watcher() {
    watcher_ = std::make_unique<sim::DbusmockService>(
        session_bus_->address(), mock_template("status_notifier_watcher.py").string(),
        "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher");
    EXPECT_TRUE(watcher_->start());
    return *watcher_;
}

// Empty when no watcher runs or its call fails. GetMethodCalls lists each recorded
// RegisterStatusNotifierItem call as (timestamp, arguments), and every string argument is
// collected in recorded order.
std::vector<std::string> SessionAgentTest::registrations() {
    std::vector<std::string> names;
    if (!watcher_ || !watcher_->running()) {
        return names;
    }
    const sim::CallReply reply =
        watcher_->call("GetMethodCalls", g_variant_new("(s)", "RegisterStatusNotifierItem"));
    if (!reply.ok()) {
        return names;
    }
    GVariantIter *calls = nullptr;
    g_variant_get(reply.value.get(), "(a(tav))", &calls);
    guint64 time = 0;
    GVariantIter *arguments = nullptr;
    // g_variant_iter_loop releases what it gave in the previous round, so only the outer iterator
    // is freed by hand.
    while (g_variant_iter_loop(calls, "(tav)", &time, &arguments)) {
        GVariant *argument = nullptr;
        while (g_variant_iter_loop(arguments, "v", &argument)) {
            if (g_variant_is_of_type(argument, G_VARIANT_TYPE_STRING)) {
                names.emplace_back(g_variant_get_string(argument, nullptr));
            }
        }
    }
    g_variant_iter_free(calls);
    return names;
}

// The template is copied to STEM.py in the test's folder so each player has a file of its own.
// overwrite_existing lets a stem be started again within one test.
sim::DbusmockService &SessionAgentTest::start_player(const std::string &stem) {
    const std::filesystem::path copy = folder_.path() / (stem + ".py");
    std::filesystem::copy_file(mock_template("mpris_player.py"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    auto player = std::make_unique<sim::DbusmockService>(session_bus_->address(), copy.string(),
                                                         "org.mpris.MediaPlayer2." + stem,
                                                         "/org/mpris/MediaPlayer2");
    EXPECT_TRUE(player->start());
    // The reference is taken before the unique_ptr moves into players_, and the object stays in
    // place, so the reference remains valid. Starting a stem again replaces its earlier entry in
    // the map.
    sim::DbusmockService &started = *player;
    players_[stem] = std::move(player);
    return started;
}

// at throws std::out_of_range for a stem never started. A stopped player stays in players_ until
// TearDown.
void SessionAgentTest::stop_player(const std::string &stem) {
    players_.at(stem)->stop();
}

void SessionAgentTest::player_plays(const std::string &stem, const Track &track) {
    // The c_str pointers stay valid for the call because track outlives it. SetTrack also sets the
    // status to Playing.
    std::vector<const gchar *> artists;
    for (const std::string &artist : track.artists) {
        artists.push_back(artist.c_str());
    }
    const sim::CallReply reply = players_.at(stem)->call(
        "SetTrack",
        g_variant_new("(s@ass)", "Playing",
                      g_variant_new_strv(artists.data(), static_cast<gssize>(artists.size())),
                      track.title.c_str()));
    ASSERT_TRUE(reply.ok()) << reply.error;
}

void SessionAgentTest::player_status(const std::string &stem, const char *status) {
    const sim::CallReply reply = players_.at(stem)->call("SetStatus", g_variant_new("(s)", status));
    ASSERT_TRUE(reply.ok()) << reply.error;
}

std::string SessionAgentTest::service_text(const char *property) {
    // Reads as the handset's client; "(no value)" when string_value gives none.
    return sim::string_value(handset_->client().get(property)).value_or("(no value)");
}

void SessionAgentTest::set_user_text(const std::string &text) {
    const sim::CallReply reply =
        handset_->client().set("rds_text", g_variant_new_string(text.c_str()));
    ASSERT_TRUE(reply.ok()) << reply.error;
}

bool SessionAgentTest::radio_text_becomes(const std::string &text) {
    std::string seen;
    const bool became = sim::wait_until(
        [&] {
            seen = service_text("rds_text");
            return seen == text;
        },
        15s);
    if (!became) {
        std::fprintf(stderr, "rds_text is \"%s\", not \"%s\"\n", seen.c_str(), text.c_str());
    }
    return became;
}

std::string SessionAgentTest::radio_text_on_air() {
    // The modulator pads the text with blanks to a multiple of its step.
    std::string text = handset_->modulator().text(V4L2_CID_RDS_TX_RADIO_TEXT);
    // find_last_not_of gives npos for an all-blank text, and npos + 1 wraps to 0, so such a text
    // becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::size_t SessionAgentTest::changed_signals() {
    // Whatever the bus holds for the recorder is taken in first.
    sim::bus_round_trip(handset_->client().connection());
    std::size_t count = 0;
    // Only signals named Changed count; every other recorded event is skipped.
    for (const sim::BusEvent &event : handset_->client().events()) {
        if (event.kind == sim::BusEvent::Kind::Signal && event.member == "Changed") {
            ++count;
        }
    }
    return count;
}

void SessionAgentTest::agent_caught_up(std::uint32_t khz) {
    const sim::CallReply reply = handset_->client().set("frequency", g_variant_new_uint32(khz));
    ASSERT_TRUE(reply.ok()) << reply.error;
    // The expected label keeps one decimal: 100000 kHz gives "100.0 MHz", and 88150 kHz gives
    // "88.1 MHz", since khz % 1000 / 100 keeps only the hundreds.
    const std::string label =
        std::to_string(khz / 1000) + "." + std::to_string(khz % 1000 / 100) + " MHz";
    // The failure message calls menu_item again, so a timeout reports the label as it stands then.
    ASSERT_TRUE(sim::wait_until([&] { return menu_item(kFrequencyItem).label == label; }, 15s))
        << menu_item(kFrequencyItem).label;
}

} // namespace sessiontest
