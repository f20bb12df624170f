// Every property of the transmitter, as the service gives them through its bus interface.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device_client.h"

namespace kesaclient {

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
// not of the property's type or the name is no property of the transmitter.
std::optional<std::string> store_property(const char *property, GVariant *value,
                                          DeviceStatus &status);

// Reads the nine properties with blocking calls. The first failed read ends it, with its
// failure.
std::variant<DeviceStatus, Failure> read_status(DeviceClient &client,
                                                AutoStart auto_start = AutoStart::allowed);

} // namespace kesaclient
