/*
 * Writes flat JSON text: json_string turns a string into an escaped literal, and JsonObject
 * appends each member as name:value to one growing string that text() wraps in braces.
 */
#include "json_text.h"

#include <cstdio>

namespace kesactl {

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void JsonObject::add_string(const std::string &name, const std::string &value) {
    add_member(name, json_string(value));
}

void JsonObject::add_number(const std::string &name, std::uint64_t value) {
    add_member(name, std::to_string(value));
}

void JsonObject::add_member(const std::string &name, const std::string &json_value) {
    // A comma goes before every member except the first, so the output has no trailing comma.
    if (!members_.empty()) {
        members_ += ",";
    }
    members_ += json_string(name) + ":" + json_value;
}

} // namespace kesactl
