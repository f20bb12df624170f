/*
 * Prints the narration that follows each action. tell_effects reads the daemon's properties,
 * prints the bus signals the client collected and the property changes since the last read, then
 * the device writes and requests, then the status menu's changes. last_status_ carries the
 * previous read between calls, and the client's events are cleared after printing, so each signal
 * and change is told once. tell_properties resets that baseline and prints the full summary.
 */
#include "narrator.h"

#include <iostream>

#include "base/wait_until.h"
#include "frequency_text.h"
#include "signal_lines.h"

namespace simulate {

namespace {

// The separator goes only between parts, so an empty list gives "".
std::string joined(const std::vector<std::string> &parts, const std::string &separator) {
    std::string text;
    for (const std::string &part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

} // namespace

void say(const std::string &line) {
    // std::endl flushes each line, so the narration appears at once even when standard output is a
    // pipe.
    std::cout << line << std::endl;
}

std::string summary(const kesactl::DeviceStatus &status) {
    return "state " + status.state + " (startable: " + status.startable + "), " +
           kesaclient::format_mhz(status.frequency) + " MHz (band " +
           kesaclient::format_mhz(status.freq_min) + "-" + kesaclient::format_mhz(status.freq_max) +
           " MHz, step " + kesaclient::format_mhz(status.freq_step) + " MHz), RDS name " +
           kesactl::quoted(status.rds_ps) + ", RDS text " + kesactl::quoted(status.rds_text) +
           ", interface version " + std::to_string(status.version);
}

bool Narrator::wait_for_signal(const std::string &member, std::chrono::milliseconds deadline) {
    // Scans the collected events without clearing them until one is a signal named `member` or the
    // deadline passes.
    return sim::wait_until(
        [&] {
            for (const sim::BusEvent &event : handset_.client().events()) {
                if (event.kind == sim::BusEvent::Kind::Signal && event.member == member) {
                    return true;
                }
            }
            return false;
        },
        deadline);
}

void Narrator::tell_effects(std::chrono::milliseconds screen_deadline) {
    std::optional<kesactl::DeviceStatus> now = view_.read();
    // The wait happens only when two successful reads differ in state; a first or failed read
    // skips it. It comes before tell_signals so the printed signals include the announcement of
    // the switch.
    if (now && last_status_ && now->state != last_status_->state) {
        /* The daemon announces a switch after the work that made it: "Changed", then "info". */
        wait_for_info();
    }
    tell_signals();
    if (now) {
        std::vector<std::string> changes = kesactl::changed_properties(last_status_, *now);
        // The first read only sets the baseline and prints no properties line.
        if (last_status_ && !changes.empty()) {
            say("  properties: " + joined(changes, "; "));
        }
        // A failed read keeps the previous status as the baseline.
        last_status_ = std::move(now);
    }
    tell_devices();
    tell_screen(screen_deadline);
}

void Narrator::tell_properties() {
    last_status_ = view_.read();
    say(last_status_ ? "  kesad: " + summary(*last_status_)
                     : std::string("  kesad does not answer"));
}

void Narrator::tell_signals() {
    for (const sim::BusEvent &event : handset_.client().events()) {
        say("  daemon: " + event.describe());
    }
    // The events are cleared after printing, so the next call tells only new ones.
    handset_.client().clear();
}

void Narrator::tell_devices() {
    const std::vector<std::string> writes = devices_.take_chip_writes();
    if (!writes.empty()) {
        say("  chip: " + joined(writes, " "));
    }
    const std::vector<std::string> requests = devices_.take_radio_requests();
    if (!requests.empty()) {
        say("  " + std::string(devices_.radio_label()) + ": " + joined(requests, ", "));
    }
}

void Narrator::tell_screen(std::chrono::milliseconds deadline) {
    if (screen_ == nullptr) {
        return;
    }
    /* While no daemon runs the menu shows the transmitter off: a stop switched it off, and
     * every new instance starts off. */
    const std::string expected = expected_status_menu_item(
        view_.owner().empty() ? std::optional<kesactl::DeviceStatus>() : last_status_);
    for (const std::string &line : screen_->follow(expected, deadline)) {
        say("  " + line);
    }
    // The menu's first item is compared with what is expected after following it up to the
    // deadline.
    const bool stale = "item 0: " + screen_->item() != expected;
    // stale_told_ makes the note appear once when the menu turns stale, and not again until it has
    // caught up.
    if (stale && !stale_told_) {
        say("  (the status menu reads the daemon again on its next \"Changed\")");
    }
    stale_told_ = stale;
}

} // namespace simulate
