// What the tray item shows for the transmitter: the icon by state, the title and the tooltip
// with the frequency and the station name, the reason it cannot start, or a refusal.
#pragma once

#include <optional>
#include <string>

#include "device_status.h"
#include "transmitter.h"

namespace kesasession {

// What the agent knows of the transmitter and of the user's last change.
struct TrayInput {
    kesaclient::Presence presence = kesaclient::Presence::connecting;
    std::string presence_detail;
    std::optional<kesaclient::DeviceStatus> status;
    // The service's text for the user's last change that it refused, until the next change.
    std::string refusal;
    bool now_playing = false; // the song is shown as the radio text
};

enum class Shown {
    on,
    off,
    blocked, // cannot start now, or the service is not there to ask
};

struct TrayLook {
    std::string icon_name;
    std::string title;         // "FM transmitter: 100.0 MHz, Kavri"
    std::string tooltip_title; // "FM transmitter"
    std::string tooltip_text;  // "100.0 MHz, Kavri", then the refusal on a line of its own
    bool operator==(const TrayLook &) const = default;
};

Shown shown_state(const TrayInput &input);
// The state in words: "100.0 MHz, Kavri", "off", "connecting" or why it cannot start.
std::string state_text(const TrayInput &input);
TrayLook tray_look(const TrayInput &input);

} // namespace kesasession
