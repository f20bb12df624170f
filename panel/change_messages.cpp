/*
 * Builds the sentences shown to a person: a refusal names the change that was attempted and
 * appends the service's or the bus's reason, and an Error signal becomes words when its identifier
 * has a known meaning.
 */
#include "change_messages.h"

#include "messages.h"

namespace kesapanel {

namespace {

const char *attempt(Change change) {
    switch (change) {
    case Change::switch_on:
        return "Could not switch on";
    case Change::switch_off:
        return "Could not switch off";
    case Change::frequency:
        return "Could not change the frequency";
    case Change::station_name:
        return "Could not change the station name";
    case Change::radio_text:
        return "Could not change the radio text";
    }
    // Reached only when change holds a value outside the listed enumerators.
    return "Could not change the transmitter";
}

} // namespace

std::string refusal_message(Change change, const kesaclient::Failure &failure) {
    // An empty reason becomes "no reason given", so the message never ends at a bare colon.
    const std::string text = failure.text.empty() ? "no reason given" : failure.text;
    if (failure.kind == kesaclient::FailureKind::unreachable) {
        return std::string(attempt(change)) + ": the service cannot be reached (" + text + ")";
    }
    return std::string(attempt(change)) + ": " + text;
}

std::string error_signal_message(const std::string &message_id) {
    const std::string meaning = kesaclient::error_meaning(message_id);
    if (meaning.empty()) {
        return "The FM transmitter service reported an error: " + message_id;
    }
    return "The transmitter was switched off: " + meaning;
}

} // namespace kesapanel
