// The text of kesactl monitor's lines, apart from the clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "status_text.h"

namespace kesactl {

// "state disabled -> enabled", one entry per property that differs, in the interface's order;
// without an earlier reading, every property with its value ("state disabled").
std::vector<std::string> changed_properties(const std::optional<DeviceStatus> &before,
                                            const DeviceStatus &after);

// "state disabled -> enabled; frequency 95.0 MHz -> 100.0 MHz", the properties that differ,
// in the interface's order; "(no property changed)" when none does. Without an earlier
// reading, every property is listed with its value.
std::string describe_changes(const std::optional<DeviceStatus> &before, const DeviceStatus &after);

// "kesa_ni_cable_error (headphones connected)": the message identifier and, when known, what
// it stands for.
std::string describe_error(const std::string &message_id);

// "connected, 1, [kesa] (transmitter on)": the policy notice's arguments and their meaning.
std::string describe_info(const std::vector<std::string> &arguments,
                          const std::vector<std::string> &names);

// "14:02:11.123 ": the local time of day with milliseconds, then a space.
std::string clock_prefix();

} // namespace kesactl
