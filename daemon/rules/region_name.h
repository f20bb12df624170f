/* Regions as people write them in the configuration file: by a name or by the region code. */
#ifndef KESA_REGION_NAME_H
#define KESA_REGION_NAME_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace kesa {

/* The European plan: 0.1 MHz channels, 50 microseconds pre-emphasis. */
inline constexpr uint8_t kEuropeanRegion = 2;

/* The code of a region with a band plan, from "europe", "americas" (letter case does not
 * matter) or its code as a number; nothing for any other text or a code without a plan. */
std::optional<uint8_t> region_code_from_text(std::string_view text);

} // namespace kesa

#endif
