// Every property of the transmitter, read in one go, and its two printed forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device_client.h"

namespace kesactl {

struct DeviceStatus {
    std::uint32_t version = 0;
    std::string state;
    std::string startable;       // "true", or why the transmitter cannot start
    std::uint32_t frequency = 0; // kHz, as are the three below
    std::uint32_t freq_min = 0;
    std::uint32_t freq_max = 0;
    std::uint32_t freq_step = 0;
    std::string rds_ps;
    std::string rds_text;

    bool operator==(const DeviceStatus &) const = default;
};

// The bus names of the nine properties, in the order they are read.
std::vector<const char *> status_properties();

// Keeps the value of a property read by other means in `status`; the reason when the value is
// not of the property's type.
std::optional<std::string> store_property(const char *property, GVariant *value,
                                          DeviceStatus &status);

// Reads the nine properties. The first failed read ends it: its failure, with the property
// named in the text when the service refused.
std::variant<DeviceStatus, Failure> read_status(DeviceClient &client,
                                                AutoStart auto_start = AutoStart::allowed);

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
