/*
 * Reads the transmitter's nine properties into a DeviceStatus and prints that status as name and
 * value pairs, as a readable block or as JSON. A single table pairs each bus name with a pointer
 * to the member that keeps it. read_status walks that table in order, asks the DeviceClient for
 * each property and stores the value after checking its type. store_property uses the same table
 * for values read by other means. The printed forms list the properties in their own fixed order,
 * and RDS texts pass through quoted so that control bytes show up escaped on the terminal.
 */
#include "device_status.h"

#include <cstdio>
#include <string_view>

#include "frequency_text.h"
#include "json_text.h"

namespace kesactl {

namespace {

using NumberField = std::uint32_t DeviceStatus::*;
using TextField = std::string DeviceStatus::*;

// The properties in the order they are read and shown, with where each one is kept.
struct Field {
    const char *property;
    std::variant<NumberField, TextField> member;
};

// The order of this table is the order in which read_status reads the properties and
// status_properties lists them. Each entry's member type also fixes the bus type that store
// expects: uint32 for a NumberField, string for a TextField.
const Field kFields[] = {
    {"version", &DeviceStatus::version},     {"state", &DeviceStatus::state},
    {"startable", &DeviceStatus::startable}, {"frequency", &DeviceStatus::frequency},
    {"freq_min", &DeviceStatus::freq_min},   {"freq_max", &DeviceStatus::freq_max},
    {"freq_step", &DeviceStatus::freq_step}, {"rds_ps", &DeviceStatus::rds_ps},
    {"rds_text", &DeviceStatus::rds_text},
};

// Searches the table in order for an exact name match, and returns nullptr for a name it does not
// hold.
const Field *find_field(std::string_view property) {
    for (const Field &field : kFields) {
        if (property == field.property) {
            return &field;
        }
    }
    return nullptr;
}

// Chooses the type check by which alternative the member holds. A value of another type leaves
// status unchanged and gives a refused Failure that names the property, e.g. "frequency is not a
// number".
std::optional<Failure> store(GVariant *value, const Field &field, DeviceStatus &status) {
    if (const NumberField *number = std::get_if<NumberField>(&field.member)) {
        if (!g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
            return Failure{ExitStatus::refused, std::string(field.property) + " is not a number"};
        }
        status.*(*number) = g_variant_get_uint32(value);
        return std::nullopt;
    }
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        return Failure{ExitStatus::refused, std::string(field.property) + " is not a string"};
    }
    // std::get cannot fail here, because the NumberField case has already returned.
    status.*std::get<TextField>(field.member) = g_variant_get_string(value, nullptr);
    return std::nullopt;
}

// "true" becomes "yes", and any other text becomes "no: " followed by that text, so an empty value
// prints as "no: ".
std::string startable_text(const std::string &startable) {
    return startable == "true" ? "yes" : "no: " + startable;
}

} // namespace

// The pointers refer to the string literals in kFields, so they stay valid for the life of the
// program.
std::vector<const char *> status_properties() {
    std::vector<const char *> names;
    for (const Field &field : kFields) {
        names.push_back(field.property);
    }
    return names;
}

std::optional<std::string> store_property(const char *property, GVariant *value,
                                          DeviceStatus &status) {
    const Field *field = find_field(property);
    if (field == nullptr) {
        return std::string(property) + " is no property of the transmitter";
    }
    std::optional<Failure> failure = store(value, *field, status);
    // Only the failure's text is passed on; its kind is dropped.
    return failure ? std::optional<std::string>(failure->text) : std::nullopt;
}

// A failed read is returned exactly as the client reported it, while a value of the wrong type
// becomes a refused Failure from store; a partly filled status is discarded in either case.
std::variant<DeviceStatus, Failure> read_status(DeviceClient &client, AutoStart auto_start) {
    DeviceStatus status;
    /* Stops at the first failure: a service that cannot be reached answers no other read. */
    for (const Field &field : kFields) {
        Reply reply = client.get(field.property, auto_start);
        if (!reply.ok()) {
            return *reply.failure;
        }
        if (std::optional<Failure> failure = store(reply.value.get(), field, status)) {
            return *failure;
        }
    }
    return status;
}

// Frequencies are converted from kHz with format_mhz, so 107900 becomes "107.9 MHz". The version
// is printed in decimal, state and startable are printed raw, and the RDS texts are quoted.
std::vector<ShownProperty> shown_properties(const DeviceStatus &status) {
    return {
        {"version", std::to_string(status.version)},
        {"state", status.state},
        {"startable", status.startable},
        {"frequency", format_mhz(status.frequency) + " MHz"},
        {"freq_min", format_mhz(status.freq_min) + " MHz"},
        {"freq_max", format_mhz(status.freq_max) + " MHz"},
        {"freq_step", format_mhz(status.freq_step) + " MHz"},
        {"rds_ps", quoted(status.rds_ps)},
        {"rds_text", quoted(status.rds_text)},
    };
}

// The version is read first but printed last here. The band is folded onto the frequency line,
// e.g. "(band 88.1-107.9 MHz, step 0.1 MHz)".
std::string status_text(const DeviceStatus &status) {
    return "state:      " + status.state + "\n" +                            //
           "startable:  " + startable_text(status.startable) + "\n" +        //
           "frequency:  " + format_mhz(status.frequency) + " MHz (band " +   //
           format_mhz(status.freq_min) + "-" + format_mhz(status.freq_max) + //
           " MHz, step " + format_mhz(status.freq_step) + " MHz)\n" +        //
           "RDS name:   " + quoted(status.rds_ps) + "\n" +                   //
           "RDS text:   " + quoted(status.rds_text) + "\n" +                 //
           "interface:  version " + std::to_string(status.version) + "\n";
}

// Frequencies stay plain kHz numbers here, and strings are escaped by json_string rather than
// quoted; the output ends with a newline.
std::string status_json(const DeviceStatus &status) {
    JsonObject object;
    object.add_number("version", status.version);
    object.add_string("state", status.state);
    object.add_string("startable", status.startable);
    object.add_number("frequency", status.frequency);
    object.add_number("freq_min", status.freq_min);
    object.add_number("freq_max", status.freq_max);
    object.add_number("freq_step", status.freq_step);
    object.add_string("rds_ps", status.rds_ps);
    object.add_string("rds_text", status.rds_text);
    return object.text() + "\n";
}

// Bytes are taken as unsigned char, so any byte of 0x80 or above compares above 0x20 and passes
// through unchanged, which leaves UTF-8 sequences intact.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            // Other control bytes and DEL become \x with two hex digits, e.g. 0x1b gives "\x1b";
            // five characters including the terminator fit in the buffer.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace kesactl
