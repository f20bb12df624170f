// What clients tell a person: the service's reasons and signals in words.
#pragma once

#include <string>

#include "device_status.h"
#include "transmitter.h"

namespace kesaclient {

// The reason the transmitter cannot be switched on, for a person: `startable` as the service
// gives it ("Headphones are connected", "No FM transmitter connected", ...), or an empty text
// when it can ("true").
std::string startable_reason(const DeviceStatus &status);

// The meaning of an Error signal's message identifier: "kesa_ni_cable_error" ->
// "headphones connected", "kesa_ni_usb_error" -> "USB cable connected",
// "kesa_ni_transmitter_error" -> "FM transmitter gone"; empty for an unknown identifier.
std::string error_meaning(const std::string &message_id);

// The service's presence in words, one sentence: "The FM transmitter service is not
// installed.", "... is not running; it starts when you use it.", "Cannot reach the FM
// transmitter service: DETAIL" (the bus's reason), "Connecting to the FM transmitter
// service…"; empty while running.
std::string presence_text(Presence presence, const std::string &detail);

} // namespace kesaclient
