// What the window tells a person when a change did not happen, or when the service reports an
// error of its own.
#pragma once

#include <string>

#include "failure.h"

namespace kesapanel {

// The changes the window asks of the service.
enum class Change { switch_on, switch_off, frequency, station_name, radio_text };

// "Could not switch on: Headphones are connected": the service's own words (or the bus's, when
// the call did not reach it) after what was asked.
std::string refusal_message(Change change, const kesaclient::Failure &failure);

// The service's Error signal in words: "The transmitter was switched off: headphones
// connected"; an identifier without a known meaning is shown as it came.
std::string error_signal_message(const std::string &message_id);

} // namespace kesapanel
