/*
 * Turns the service's status values, the identifiers of its Error signal and the client's presence
 * state into text for people. Identifiers are looked up in a fixed table and presence goes through
 * a switch; no function keeps state between calls.
 */
#include "messages.h"

#include <string_view>

namespace kesaclient {

namespace {

struct KnownError {
    std::string_view id;
    const char *meaning;
};

// The message identifiers of the service's Error signal.
constexpr KnownError kKnownErrors[] = {
    {"kesa_ni_cable_error", "headphones connected"},
    {"kesa_ni_usb_error", "USB cable connected"},
    {"kesa_ni_transmitter_error", "FM transmitter gone"},
};

} // namespace

std::string startable_reason(const DeviceStatus &status) {
    // Only the exact string "true" means the transmitter can start; any other value, even an empty
    // one, is passed on unchanged as the reason.
    return status.startable == "true" ? std::string() : status.startable;
}

std::string error_meaning(const std::string &message_id) {
    // A linear search of the table; an identifier that matches no entry falls through to the empty
    // result.
    for (const KnownError &known : kKnownErrors) {
        if (known.id == message_id) {
            return known.meaning;
        }
    }
    return {};
}

std::string presence_text(Presence presence, const std::string &detail) {
    switch (presence) {
    case Presence::running:
        return {};
    case Presence::connecting:
        return "Connecting to the FM transmitter service\u2026";
    case Presence::stopped:
        return "The FM transmitter service is not running; it starts when you use it.";
    case Presence::not_installed:
        return "The FM transmitter service is not installed.";
    case Presence::unreachable:
        break;
    }
    // Reached by unreachable, and by any value outside the listed cases; `detail` is appended as
    // given.
    return "Cannot reach the FM transmitter service: " + detail;
}

} // namespace kesaclient
