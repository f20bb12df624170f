/*
 * Reads the transmitter's properties into a DeviceStatus for the client library. A table pairs
 * each bus name with a pointer to the member that keeps it. read_status walks that table with one
 * blocking get per property, and store_property uses the same table for values that arrive by
 * other means. store reports a wrong type only as text; read_status turns that text into a refused
 * Failure.
 */
#include "device_status.h"

#include <string_view>

namespace kesaclient {

namespace {

using NumberField = std::uint32_t DeviceStatus::*;
using TextField = std::string DeviceStatus::*;

// The properties in the order they are read, with where each one is kept.
struct Field {
    const char *property;
    std::variant<NumberField, TextField> member;
};

// The order of this table is the order in which read_status reads the properties and
// status_properties lists them; each member's type fixes the bus type that store expects.
const Field kFields[] = {
    {"version", &DeviceStatus::version},     {"state", &DeviceStatus::state},
    {"startable", &DeviceStatus::startable}, {"frequency", &DeviceStatus::frequency},
    {"freq_min", &DeviceStatus::freq_min},   {"freq_max", &DeviceStatus::freq_max},
    {"freq_step", &DeviceStatus::freq_step}, {"rds_ps", &DeviceStatus::rds_ps},
    {"rds_text", &DeviceStatus::rds_text},
};

// Looks for an exact name match and returns nullptr for any name the table does not hold.
const Field *find_field(std::string_view property) {
    for (const Field &field : kFields) {
        if (property == field.property) {
            return &field;
        }
    }
    return nullptr;
}

// Keeps `value` in the field's member; the reason when it is not of the member's type.
std::optional<std::string> store(GVariant *value, const Field &field, DeviceStatus &status) {
    // Chooses the check by which alternative the member holds; a value of the wrong type leaves
    // status unchanged.
    if (const NumberField *number = std::get_if<NumberField>(&field.member)) {
        if (!g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
            return std::string(field.property) + " is not a number";
        }
        status.*(*number) = g_variant_get_uint32(value);
        return std::nullopt;
    }
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        return std::string(field.property) + " is not a string";
    }
    status.*std::get<TextField>(field.member) = g_variant_get_string(value, nullptr);
    return std::nullopt;
}

} // namespace

std::vector<const char *> status_properties() {
    std::vector<const char *> names;
    for (const Field &field : kFields) {
        names.push_back(field.property);
    }
    return names;
}

std::optional<std::string> store_property(const char *property, GVariant *value,
                                          DeviceStatus &status) {
    // An unknown name is reported as a reason, not as an error of the call.
    const Field *field = find_field(property);
    if (field == nullptr) {
        return std::string(property) + " is no property of the transmitter";
    }
    return store(value, *field, status);
}

std::variant<DeviceStatus, Failure> read_status(DeviceClient &client, AutoStart auto_start) {
    DeviceStatus status;
    /* Stops at the first failure: a service that cannot be reached answers no other read. */
    for (const Field &field : kFields) {
        Reply reply = client.get(field.property, auto_start);
        if (!reply.ok()) {
            return *reply.failure;
        }
        // A wrong-typed value ends the read as refused, with the reason from store as its text.
        if (std::optional<std::string> wrong = store(reply.value.get(), field, status)) {
            return Failure{FailureKind::refused, *wrong};
        }
    }
    return status;
}

} // namespace kesaclient
