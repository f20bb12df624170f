// Frequencies as people type and read them: MHz with a decimal point, or whole kHz.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesaclient {

// The frequency in kHz written by `text`: digits with a decimal point are MHz ("107.9",
// "100.05"), digits alone are kHz ("107900"). Nothing else is accepted: no sign, exponent,
// blank, empty part around the point, fraction finer than 1 kHz, or value beyond 32 bits.
std::optional<std::uint32_t> parse_frequency(std::string_view text);

// kHz as MHz with at least one decimal and no trailing zeros beyond it: 107900 -> "107.9",
// 100000 -> "100.0", 107950 -> "107.95", 100 -> "0.1".
std::string format_mhz(std::uint32_t khz);

} // namespace kesaclient
