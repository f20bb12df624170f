/*
 * Turns configuration text into a region code. A known name is matched without regard to letter
 * case; any other text must be a decimal number from 0 to 255 that region_plan accepts. For
 * example, "Europe" gives 2, "3" gives 3, and "1" gives nothing.
 */
#include "rules/region_name.h"

#include <glib.h>

#include <string>

#include "rules/region_plan.h"

namespace kesa {

namespace {

struct RegionName {
    const char *name;
    uint8_t code;
};

/* The Americas: 0.2 MHz channels, 75 microseconds. The two other plans have no common name. */
constexpr RegionName kRegionNames[] = {{"europe", kEuropeanRegion}, {"americas", 5}};

} // namespace

std::optional<uint8_t> region_code_from_text(std::string_view text) {
    // The text is copied so that the GLib calls get a NUL-terminated string, which a string_view
    // need not be.
    std::string owned(text);
    for (const RegionName &entry : kRegionNames) {
        if (g_ascii_strcasecmp(owned.c_str(), entry.name) == 0) {
            return entry.code;
        }
    }
    guint64 code = 0;
    if (!g_ascii_string_to_unsigned(owned.c_str(), 10, 0, UINT8_MAX, &code, nullptr) ||
        !region_plan(static_cast<uint8_t>(code))) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(code);
}

} // namespace kesa
