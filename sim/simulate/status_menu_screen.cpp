/*
 * Runs the status menu in a shell host program, on the user's X display or on a virtual X server
 * started for it, and reads the lines the host prints to tell what the menu shows. The constructor
 * starts the host once, with the server environment overlaid by the handset's client environment.
 * capture() and follow() both wait until the host's last "item 0:" line equals an expected line
 * before reading it: capture() derives that line from the daemon's own state and frequency, while
 * follow() takes it from the caller. save() sends the host a screenshot command and waits for the
 * host to confirm it.
 */
#include "status_menu_screen.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/wait_until.h"
#include "values.h"

namespace simulate {

using namespace std::chrono_literals;

StatusMenuScreen::StatusMenuScreen(sim::Handset &handset, std::filesystem::path screenshot_dir)
    : handset_(handset), screenshot_dir_(std::move(screenshot_dir)) {
    std::filesystem::create_directories(screenshot_dir_);
    const char *display = std::getenv("DISPLAY");
    sim::Environment environment = sim::server_environment();
    // The handset's client variables are assigned after the server ones, so they win where both
    // name the same variable.
    for (const auto &[name, value] : handset_.client_environment()) {
        environment[name] = value;
    }
    // An unset DISPLAY and an empty one both count as no display; the virtual X server started
    // then is owned by this object and lives as long as it.
    if (display != nullptr && display[0] != '\0') {
        display_ = display;
        std::cout << "The status menu opens in a window on " << display << "." << std::endl;
    } else {
        virtual_display_ = std::make_unique<sim::XServer>();
        display_ = virtual_display_->display();
        std::cout << "No display: the status menu is shown on a virtual X server (" << display_
                  << ")." << std::endl;
    }
    // DISPLAY is assigned after the overlay, so it replaces any DISPLAY from either environment.
    environment["DISPLAY"] = display_;
    host_ = std::make_unique<sim::ShellHostProgram>(
        environment,
        std::vector<std::string>{"--control", "--catalog", KESA_CATALOG_DIR, KESA_PLUGIN_PATH});
}

// The line the host prints when the menu agrees with the daemon: state "enabled" at 95000 kHz
// gives "item 0: FM transmitter | 95.0 MHz | status icon: on", and any other state, including no
// answer, gives the Off line.
std::string StatusMenuScreen::expected_item_line() {
    std::string state = sim::string_value(handset_.client().get("state")).value_or("");
    if (state != "enabled") {
        return "item 0: FM transmitter | Off | status icon: off";
    }
    // A frequency with no answer becomes 0 kHz and is shown as "0.0 MHz".
    guint32 khz = sim::uint_value(handset_.client().get("frequency")).value_or(0);
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%.1f", khz / 1000.0);
    return std::string("item 0: FM transmitter | ") + mhz + " MHz | status icon: on";
}

void StatusMenuScreen::capture(const std::string &step) {
    const std::string expected = expected_item_line();
    // The wait's result is not checked, so after 10 s the step still saves and reports whatever is
    // shown.
    sim::wait_until([&] { return host_->last_line_starting("item 0:") == expected; }, 10s);
    char name[64];
    // count_ numbers the pictures in call order from 01, e.g. the third capture, of step "call",
    // is "03-call.png"; snprintf cuts a name longer than 63 characters.
    std::snprintf(name, sizeof name, "%02d-%s.png", ++count_, step.c_str());
    const std::filesystem::path picture = screenshot_dir_ / name;
    const bool saved = save(picture);
    std::string item = host_->last_line_starting("item 0:");
    // substr(8) drops the eight-character "item 0: " prefix.
    std::cout << "  status menu: " << (item.empty() ? "(nothing shown)" : item.substr(8));
    std::string banners = host_->last_line_starting("banners:");
    // A banner line is printed only when it differs from the one seen at the previous capture, so
    // a banner that stays up is told once; "banners: none" is never printed but still becomes the
    // last one seen.
    if (!banners.empty() && banners != "banners: none" && banners != last_banners_) {
        std::cout << "; " << banners;
    }
    last_banners_ = banners;
    std::cout << (saved ? " (screenshot " + picture.string() + ")" : " (no screenshot)")
              << std::endl;
}

bool StatusMenuScreen::save(const std::filesystem::path &picture) {
    // Removing the old picture first means a screenshot the host never made leaves no file at that
    // path.
    std::filesystem::remove(picture);
    // True only when the command was sent and the host printed "screenshot: <path>" within 10 s.
    return host_->send("screenshot " + picture.string()) &&
           host_->wait_for_line("screenshot: " + picture.string(), 10s);
}

std::string StatusMenuScreen::item() const {
    const std::string line = host_->last_line_starting("item 0:");
    return line.empty() ? "(nothing shown)" : line.substr(8);
}

std::vector<std::string> StatusMenuScreen::follow(const std::string &expected_item,
                                                  std::chrono::milliseconds deadline) {
    // The wait's outcome is not checked: after the deadline the host's lines are read as they
    // stand.
    sim::wait_until([&] { return host_->last_line_starting("item 0:") == expected_item; },
                    deadline);
    std::vector<std::string> told;
    const std::vector<std::string> &lines = host_->lines();
    // lines_followed_ marks how much of the host's output earlier calls consumed, so each banner
    // is told once; substr(9) drops the nine-character "banners: " prefix.
    for (std::size_t i = lines_followed_; i < lines.size(); ++i) {
        if (lines[i].starts_with("banners: ") && lines[i] != "banners: none") {
            told.push_back("status menu banner: " + lines[i].substr(9));
        }
    }
    lines_followed_ = lines.size();
    // The item is told only when it differs from what the previous call told, starting from an
    // empty string.
    if (item() != item_followed_) {
        item_followed_ = item();
        told.push_back("status menu: " + item_followed_);
    }
    return told;
}

std::unique_ptr<StatusMenu> show_status_menu(sim::Handset &handset,
                                             const std::filesystem::path &screenshot_dir) {
    return std::make_unique<StatusMenuScreen>(handset, screenshot_dir);
}

} // namespace simulate
