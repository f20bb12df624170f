// The status-menu item in the shell host, on an X server of the test's own, against the real
// daemon in the simulated handset. libdbus reads the system bus address once per process and
// GTK opens one display, so each test runs in a process of its own (CTest runs them so).
#pragma once

#include "bus_monitor.h"
#include "base/x_server.h"

#include "handset.h"

#include <status_menu_host.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace statusmenu_test {

// What the item shows, read from the widget tree.
struct ItemView {
    bool shown = false;             // the item is on screen
    std::vector<std::string> texts; // its visible labels, in tree order
    std::string image;              // icon name of the button's image
    int status_icon_size = 0;       // width of the item's status-area icon; 0 for none

    bool operator==(const ItemView &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ItemView &view);

class StatusMenuTest : public ::testing::Test {
  protected:
    static constexpr std::chrono::seconds kDeadline{20};
    // How the monitor shows the marker call (see send_marker_call()).
    static constexpr const char *kMarkerCall = "org.freedesktop.DBus.Peer.Ping";

    StatusMenuTest();
    ~StatusMenuTest() override;
    void SetUp() override;

    // The helpers below stop at their first failed assertion: call them inside
    // ASSERT_NO_FATAL_FAILURE().

    // Brings up the handset, starts the daemon and points this process at its buses.
    void start_handset(sim::HandsetOptions options = {});
    // Points this process at a system bus that does not exist.
    void use_missing_system_bus();
    // Starts watching the calls of this process's shared system-bus connection, which the
    // shell hands to its items; after start_handset().
    void watch_shell_calls();
    // The calls seen since watch_shell_calls() (see BusMonitor).
    std::vector<std::string> shell_calls() const { return monitor_->calls(); }
    // Runs the main loop until exactly these calls have been seen; false when not in time.
    bool wait_for_shell_calls(const std::vector<std::string> &calls);
    // Sends kMarkerCall through the shell's connection: once the monitor has seen it, it has
    // seen every call the item made before. It never starts the daemon.
    void send_marker_call();
    // Sets the frequency, then switches the transmitter on, and waits until the shell has
    // read the daemon after each of the two changes. Fake platform services answer only while
    // the test's main loop runs, so the daemon must not be left waiting for one while the
    // shell waits for the daemon.
    void switch_on_at(std::uint32_t kilohertz);
    // Opens the test's display, binds the English catalog, loads the plug-in into a new host
    // and shows the window.
    void start_shell();

    // The one item of the plug-in.
    GtkWidget *item() const;
    ItemView view() const;
    // Runs the main loop until the item shows `expected`; false when it did not in time.
    bool wait_for_view(const ItemView &expected);
    // Saves the window as artifacts/statusmenu/TEST-STATE.png in the build folder (a
    // parameterised test's "/" becomes "-").
    void screenshot(const std::string &state);
    // Sets a property of the daemon through the handset's client.
    void set_property(const std::string &name, GVariant *value);
    // The unique name of this process's shared system-bus connection, the one the shell hands
    // to its items (opened now if it is not open yet).
    std::string shared_connection_name();

    // The test's X server, e.g. for a shell host run as a program.
    const std::string &display() const { return x_server_.display(); }
    sim::Handset &handset() { return *handset_; }
    shell::StatusMenuHost &host() { return *host_; }

  private:
    sim::XServer x_server_;
    std::optional<sim::TempDir> folder_;
    std::optional<sim::Handset> handset_;
    std::optional<BusMonitor> monitor_;
    std::unique_ptr<shell::StatusMenuHost> host_;
    bool display_opened_ = false;
};

} // namespace statusmenu_test
