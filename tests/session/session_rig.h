// The session agent's test rig: the real kesad in the mainline simulated handset (V4L2
// modulator), a private session bus of the test, the real kesa-session as a child process with
// its configuration in a folder of the test, and python-dbusmock stand-ins for the desktop's
// tray watcher and for media players on the session bus.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bus_call.h"
#include "base/dbusmock_service.h"
#include "base/private_bus.h"
#include "base/process.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "glib_owners.h"
#include "handset.h"

namespace sessiontest {

using namespace std::chrono_literals;

// One item of the tray menu as GetLayout gives it.
struct MenuEntry {
    int id = 0;
    std::string type; // "separator" or empty
    std::string label;
    bool enabled = true;
    bool visible = true;
    std::string toggle_type;
    int toggle_state = -1;
};

// A track as a player's Metadata gives it.
struct Track {
    std::string title;
    std::vector<std::string> artists;
};

class SessionAgentTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // --- the agent ---
    // Starts kesa-session and waits until its tray item is on the session bus.
    void start_agent();
    // Ends it (SIGTERM) and waits for it; its exit status.
    std::optional<int> stop_agent();
    sim::Process &agent() { return *agent_; }
    std::string agent_stderr() const { return agent_ ? agent_->stderr_text() : std::string(); }
    std::string item_name() const;
    // $XDG_CONFIG_HOME/kesa/session.conf of the agent.
    std::filesystem::path settings_path() const;
    // An applications folder in the agent's XDG_DATA_DIRS.
    std::filesystem::path applications_dir() const;
    sim::Environment agent_environment() const;
    // A connection of the test to the session bus.
    GDBusConnection *session_connection() { return session_bus_->connection(); }
    // Whether `name` has an owner on the session bus.
    bool session_name_owned(const std::string &name);
    // The test's own folder (logs, the agent's configuration and data folders).
    const std::filesystem::path &folder() const { return folder_.path(); }

    // --- the tray item and its menu, read over the session bus ---
    kesa::VariantOwner item_property(const char *name);
    std::string item_string(const char *name);
    // The tooltip's (title, text).
    std::pair<std::string, std::string> tooltip();
    // Waits until IconName and Title are these; false (with what they were) when they did not
    // become so. `opening`: the menu is opened in each round, for the changes that the service
    // does not announce.
    bool tray_shows(const std::string &icon, const std::string &title, bool opening = false);
    std::vector<MenuEntry> menu();
    std::uint32_t menu_revision();
    MenuEntry menu_item(int id);
    // The host is about to open the menu (AboutToShow of the menu itself).
    void open_menu();
    // Sends the menu's "clicked" event for the item.
    void click(int id);

    // --- stand-ins on the session bus ---
    sim::DbusmockService &start_watcher();
    // The service names that were registered with the watcher, in order.
    std::vector<std::string> registrations();
    // A player named org.mpris.MediaPlayer2.STEM, started and stopped without a track.
    sim::DbusmockService &start_player(const std::string &stem);
    void stop_player(const std::string &stem);
    // The player's PlaybackStatus and Metadata change (one PropertiesChanged).
    void player_plays(const std::string &stem, const Track &track);
    void player_status(const std::string &stem, const char *status);

    // --- the transmitter ---
    sim::Handset &handset() { return *handset_; }
    std::string service_text(const char *property);
    // Sets the radio text as another client (the user's own text).
    void set_user_text(const std::string &text);
    // Waits until the service's rds_text is `text`.
    bool radio_text_becomes(const std::string &text);
    // The radio text the modulator sends, in the RDS character table.
    std::string radio_text_on_air();
    // The Changed signals of the service recorded since the last clear.
    std::size_t changed_signals();
    // A sentinel: another client sets the frequency, and the agent has read the service since
    // (its menu shows the frequency); every reaction of the agent to earlier changes has been
    // sent by then.
    void agent_caught_up(std::uint32_t khz);

  private:
    std::unique_ptr<sim::Handset> handset_;
    sim::TempDir folder_;
    std::unique_ptr<sim::PrivateBus> session_bus_;
    std::unique_ptr<sim::Process> agent_;
    std::unique_ptr<sim::DbusmockService> watcher_;
    std::map<std::string, std::unique_ptr<sim::DbusmockService>> players_;
    int agent_runs_ = 0;
};

// The UTF-8 text as the modulator holds it: "ü" in the RDS character table; the texts of these
// tests are ASCII otherwise.
std::string in_rds_characters(const std::string &text);

} // namespace sessiontest
