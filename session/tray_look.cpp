/*
 * Turns what the agent knows of the transmitter into what the tray shows. shown_state picks on,
 * off or blocked, and state_text puts that state into words. tray_look turns both into the icon,
 * title and tooltip, appending the service's refusal when it says more than the state text.
 */
#include "tray_look.h"

#include "frequency_text.h"
#include "messages.h"

namespace kesasession {

namespace {

using kesaclient::Presence;

// A service that is not installed or is unreachable counts as absent, and shows as blocked before
// any status is looked at.
bool service_absent(Presence presence) {
    return presence == Presence::not_installed || presence == Presence::unreachable;
}

// The station name without the blanks that pad it to eight characters.
std::string station_name(const std::string &rds_ps) {
    // Only trailing blanks are removed: "Radio   " gives "Radio", and a name of only blanks gives
    // an empty string.
    const std::size_t end = rds_ps.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : rds_ps.substr(0, end + 1);
}

// Why the transmitter cannot start, from the service's state and startable.
std::string blocked_reason(const TrayInput &input) {
    // Without a status there is nothing better to say than how the service is, so the presence
    // text is used.
    if (service_absent(input.presence) || !input.status) {
        return kesaclient::presence_text(input.presence, input.presence_detail);
    }
    const kesaclient::DeviceStatus &status = *input.status;
    // These mirror shown_state's blocked cases. "n/a" and "error" get their own words, and a
    // status whose startable is not "true" takes the service's own reason.
    if (status.state == "n/a") {
        return "not allowed in this region";
    }
    if (status.state == "error") {
        return "the transmitter device failed";
    }
    return kesaclient::startable_reason(status);
}

std::string frequency_and_station(const kesaclient::DeviceStatus &status) {
    std::string text = kesaclient::format_mhz(status.frequency) + " MHz";
    const std::string station = station_name(status.rds_ps);
    // An empty station name leaves just the frequency and " MHz", with no comma.
    if (!station.empty()) {
        text += ", " + station;
    }
    return text;
}

} // namespace

// The order matters. Absence comes first, then a missing status (off, worded "connecting"), then
// "enabled" before startable, so a running transmitter shows on whatever startable says.
Shown shown_state(const TrayInput &input) {
    if (service_absent(input.presence)) {
        return Shown::blocked;
    }
    if (!input.status) {
        return Shown::off;
    }
    const kesaclient::DeviceStatus &status = *input.status;
    if (status.state == "enabled") {
        return Shown::on;
    }
    if (status.startable != "true" || status.state == "n/a" || status.state == "error") {
        return Shown::blocked;
    }
    return Shown::off;
}

std::string state_text(const TrayInput &input) {
    switch (shown_state(input)) {
    case Shown::on:
        return frequency_and_station(*input.status);
    case Shown::blocked:
        return blocked_reason(input);
    case Shown::off:
        break;
    }
    // Off is worded "connecting" while no status has arrived yet, and "off" once one has.
    return input.status ? "off" : "connecting";
}

TrayLook tray_look(const TrayInput &input) {
    static constexpr const char *kIcons[] = {"kesa-transmitter-on-symbolic",
                                             "kesa-transmitter-off-symbolic",
                                             "kesa-transmitter-blocked-symbolic"};
    TrayLook look;
    // kIcons is indexed in Shown's order (on, off, blocked), so the array and the enum must stay
    // in the same order.
    look.icon_name = kIcons[static_cast<int>(shown_state(input))];
    const std::string text = state_text(input);
    look.title = "FM transmitter: " + text;
    look.tooltip_title = "FM transmitter";
    look.tooltip_text = text;
    // A refusal goes on its own line only when it differs from the state text, so a refusal equal
    // to the blocked reason is not shown twice.
    if (!input.refusal.empty() && input.refusal != text) {
        look.tooltip_text += "\n" + input.refusal;
    }
    return look;
}

} // namespace kesasession
