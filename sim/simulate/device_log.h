// What the daemon did to the hardware, step by step: every value written to the chip's
// attribute files and every request the radio node received, or, on a handset with a V4L2
// modulator, every setting the modulator received.
#pragma once

#include <cstdint>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "handset.h"

namespace simulate {

class DeviceLog {
  public:
    // Needs a handset with a radio node (or a modulator). Captures every chip attribute from now
    // on, so that each write is seen, also one that writes the value already there. Start it before
    // the daemon writes anything.
    explicit DeviceLog(sim::Handset &handset);

    // The attributes written since the last call, in the chip's order, each with the last
    // value written: "power_level=150".
    std::vector<std::string> take_chip_writes();
    // The radio requests received since the last call: "tuner value 1726 (1/16 MHz)"; with a
    // modulator, the settings it received: "frequency 107.9 MHz", "Mute=0".
    std::vector<std::string> take_radio_requests();
    // What the narration calls the device behind take_radio_requests(): "radio" or "modulator".
    const char *radio_label() const { return modulator_ ? "modulator" : "radio"; }
    // How many values the daemon wrote to `attribute` since the last take_chip_writes().
    std::size_t pending_writes(std::string_view attribute);
    // "name=value" for every attribute written so far, with its last value.
    std::vector<std::string> last_chip_values();
    // The last tuner value and mute setting the radio node received, in words; the
    // modulator's frequency and controls as they are now.
    std::string last_radio_settings();

  private:
    std::string unread_bytes(std::string_view attribute);

    std::vector<std::string> take_modulator_requests();
    std::string modulator_settings();

    sim::Handset &handset_;
    const bool modulator_;
    std::map<std::string, std::size_t, std::less<>> consumed_;
    std::map<std::string, std::string, std::less<>> last_values_;
    std::size_t radio_requests_seen_ = 0;
    // The serial of the modulator whose requests radio_requests_seen_ counts; 0: none.
    std::uint64_t watched_serial_ = 0;
};

// One request of the radio node in words: "tuner query", "tuner value 1726 (1/16 MHz)",
// "mute on", with " failed (reason)" when the node failed it.
std::string describe_radio_request(const sim::RadioRequest &request);

// A written value for a line of narration: as it is when printable, else quoted and escaped.
std::string shown_value(const std::string &value);

} // namespace simulate
