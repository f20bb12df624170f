// Telling what the daemon did: its signals, its properties, the chip and radio writes and the
// status menu, in the narrated style of the tour.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "daemon_view.h"
#include "device_log.h"
#include "handset.h"
#include "status_menu.h"

namespace simulate {

// Prints one line of narration at once (the output may be a pipe).
void say(const std::string &line);

class Narrator {
  public:
    Narrator(sim::Handset &handset, DeviceLog &devices, DaemonView &view)
        : handset_(handset), devices_(devices), view_(view) {}

    // The status menu to follow from now on; nullptr: none.
    void set_screen(StatusMenu *screen) { screen_ = screen; }

    // Tells everything the daemon did since the last call. Reads the properties behind the
    // daemon's earlier work (see DaemonView); when the state changed, first waits for the
    // "info" that ends the announcement of a switch. Then prints the signals, the properties
    // that changed, the chip's attribute writes, the radio requests, and what the status menu
    // shows once it shows the daemon's state (waiting at most `screen_deadline`).
    void tell_effects(std::chrono::milliseconds screen_deadline = std::chrono::seconds(10));

    // Prints every property in one line (start-up, restart, status).
    void tell_properties();

    // The properties as last read, nullopt before the first reading.
    const std::optional<kesactl::DeviceStatus> &last_status() const { return last_status_; }

    // Waits (bounded) until the recorder holds a signal `member` not yet told.
    bool wait_for_signal(const std::string &member,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));
    bool wait_for_info() { return wait_for_signal("info"); }

  private:
    void tell_signals();
    void tell_devices();
    void tell_screen(std::chrono::milliseconds deadline);

    sim::Handset &handset_;
    DeviceLog &devices_;
    DaemonView &view_;
    StatusMenu *screen_ = nullptr; // none in a build without the status menu
    std::optional<kesactl::DeviceStatus> last_status_;
    bool stale_told_ = false;
};

// "state disabled (startable: true), 95.0 MHz (band 88.1-107.9 MHz, step 0.1 MHz), RDS name
// "Kavri", RDS text " ", interface version 1".
std::string summary(const kesactl::DeviceStatus &status);

} // namespace simulate
