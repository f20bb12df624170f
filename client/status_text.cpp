/*
 * Renders a DeviceStatus three ways: the per-property listing the monitor compares, the readable
 * block, and a JSON object. The listing and the JSON follow the same property order. The block
 * puts the interface version last and shows frequencies in MHz through format_mhz, while the JSON
 * keeps the raw kHz numbers. RDS texts go through quoted only in the listing and the block.
 */
#include "status_text.h"

#include <cstdio>

#include "frequency_text.h"
#include "json_text.h"

namespace kesactl {

namespace {

using kesaclient::format_mhz;

std::string startable_text(const std::string &startable) {
    // Only the exact text "true" reads as yes; any other value is shown after "no: " as the
    // reason.
    return startable == "true" ? "yes" : "no: " + startable;
}

} // namespace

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

std::string quoted(const std::string &text) {
    std::string out = "\"";
    // Bytes are read as unsigned, so those of 0x80 and up pass through unchanged and keep UTF-8
    // text intact rather than counting as control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Other control bytes become a hex escape, e.g. byte 0x1b gives \x1b. Those four
            // characters and the NUL fit in eight.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace kesactl
