// kesactl's printed forms of the transmitter's properties: the readable block, JSON, and each
// property as the monitor shows it.
#pragma once

#include <string>
#include <vector>

#include "device_status.h"

namespace kesactl {

using kesaclient::DeviceStatus;

// A property under its bus name with its value as kesactl shows it ("frequency", "107.9 MHz").
struct ShownProperty {
    std::string name;
    std::string value;
};

// Every property, in the order of the bus interface's list.
std::vector<ShownProperty> shown_properties(const DeviceStatus &status);

// The readable block, one property a line, e.g.
//   state:      enabled
//   startable:  yes
//   frequency:  107.9 MHz (band 88.1-107.9 MHz, step 0.1 MHz)
std::string status_text(const DeviceStatus &status);

// One JSON object with the properties under their bus names (frequencies in kHz).
std::string status_json(const DeviceStatus &status);

// RDS texts for the terminal: in double quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted(const std::string &text);

} // namespace kesactl
