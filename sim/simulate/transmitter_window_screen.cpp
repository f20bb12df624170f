/*
 * Shows kesa-panel's window through a panel host program, on a given display, on $DISPLAY, or on a
 * virtual X server started for it, and reports it at each step. capture() first waits until the
 * host's shown line agrees with the daemon's state and frequency, then asks the host for a
 * screenshot, prints the toast lines that arrived since the previous capture and ends with the
 * window's line. The host's output is shared by shows_daemon_state(), tell_toasts() and capture(),
 * which all read it through host_.
 */
#include "transmitter_window_screen.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/wait_until.h"
#include "frequency_text.h"
#include "values.h"

namespace simulate {

using namespace std::chrono_literals;

namespace {

// A given display wins; with none given, an unset or empty DISPLAY yields an empty string, which
// makes the constructor start a virtual X server.
std::string display_to_use(const std::string &given) {
    if (!given.empty()) {
        return given;
    }
    const char *display = std::getenv("DISPLAY");
    return display == nullptr ? "" : display;
}

} // namespace

TransmitterWindowScreen::TransmitterWindowScreen(sim::Handset &handset, const std::string &display,
                                                 std::filesystem::path screenshot_dir)
    : handset_(handset), screenshot_dir_(std::move(screenshot_dir)) {
    std::filesystem::create_directories(screenshot_dir_);
    std::string shown_on = display_to_use(display);
    if (shown_on.empty()) {
        // The virtual X server is owned by this object and lives as long as it.
        virtual_display_ = std::make_unique<sim::XServer>();
        shown_on = virtual_display_->display();
        std::cout << "No display: kesa-panel's window is shown on a virtual X server (" << shown_on
                  << ")." << std::endl;
    } else {
        std::cout << "kesa-panel's window opens on " << shown_on << ", at a phone's width."
                  << std::endl;
    }
    host_ = std::make_unique<sim::PanelHostProgram>(handset_, shown_on);
}

// The window matches when it shows something other than a "page:" line, reads "On the air" exactly
// when the daemon's state is "enabled", and contains the daemon's frequency as " | <MHz> MHz | ".
// When state or frequency has no answer it is true at once, so capture() does not wait out its 10
// s.
bool TransmitterWindowScreen::shows_daemon_state() {
    const std::optional<std::string> state = sim::string_value(handset_.client().get("state"));
    const std::optional<guint32> khz = sim::uint_value(handset_.client().get("frequency"));
    if (!state || !khz) {
        return true; /* no daemon to compare with: the window tells its absence */
    }
    const std::string shown = host_->shown();
    const bool on_air = shown.starts_with("On the air |");
    return !shown.empty() && !shown.starts_with("page:") && on_air == (*state == "enabled") &&
           shown.find(" | " + kesaclient::format_mhz(*khz) + " MHz | ") != std::string::npos;
}

void TransmitterWindowScreen::tell_toasts() {
    const std::vector<std::string> &lines = host_->lines();
    // lines_told_ marks the host lines already scanned, so each toast is told once across
    // captures.
    for (std::size_t i = lines_told_; i < lines.size(); ++i) {
        if (lines[i].starts_with(sim::PanelHostProgram::kToastPrefix)) {
            std::cout << "  " << lines[i] << std::endl;
        }
    }
    lines_told_ = lines.size();
}

void TransmitterWindowScreen::capture(const std::string &step) {
    // The wait's result is not checked; after 10 s the window is captured as it stands.
    sim::wait_until([&] { return shows_daemon_state(); }, 10s);
    char name[96];
    // The second capture, of step "charger", is "02-charger-window.png"; this count_ is separate
    // from the status menu's.
    std::snprintf(name, sizeof name, "%02d-%s-window.png", ++count_, step.c_str());
    const std::filesystem::path picture = screenshot_dir_ / name;
    const bool saved = host_->screenshot(picture, 10s);
    tell_toasts();
    const std::string shown = host_->shown();
    std::cout << "  window: " << (shown.empty() ? "(nothing shown)" : shown)
              << (saved ? " (screenshot " + picture.string() + ")" : " (no screenshot)")
              << std::endl;
}

std::unique_ptr<TransmitterWindow>
show_transmitter_window(sim::Handset &handset, const std::string &display,
                        const std::filesystem::path &screenshot_dir) {
    return std::make_unique<TransmitterWindowScreen>(handset, display, screenshot_dir);
}

} // namespace simulate
