/*
 * Converts between MHz text and kHz integers. parse_frequency splits the text at its first point,
 * accepts only digits on each side, turns the decimals into whole kHz and rejects anything beyond
 * 32 bits. format_mhz prints kHz as MHz with trailing zeros removed, keeping at least one decimal.
 */
#include "frequency_text.h"

#include <limits>

namespace kesaclient {

namespace {

constexpr std::uint64_t kKhzPerMhz = 1000;

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The value of a run of digits, or nullopt once it exceeds 32 bits.
std::optional<std::uint64_t> digits_value(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        // The bound is checked after every digit, so the value never goes beyond 10 * (2^32 - 1) +
        // 9, which fits in 64 bits.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return value;
}

// The kHz held by the decimals of a MHz value ("9" -> 900, "05" -> 50), or nullopt when they
// name a fraction of a kHz ("9001").
std::optional<std::uint64_t> decimals_in_khz(std::string_view decimals) {
    // Zeros past the third decimal are dropped: "9000" becomes "900", which is 900 kHz, while
    // "9001" keeps four digits and is rejected.
    while (decimals.size() > 3 && decimals.back() == '0') {
        decimals.remove_suffix(1);
    }
    if (decimals.size() > 3) {
        return std::nullopt;
    }
    // At this point there are at most three digits, so digits_value cannot return nullopt.
    std::uint64_t khz = *digits_value(decimals);
    for (std::size_t i = decimals.size(); i < 3; ++i) {
        khz *= 10;
    }
    return khz;
}

} // namespace

std::optional<std::uint32_t> parse_frequency(std::string_view text) {
    // Only the first point splits the text; a second point lands among the decimals and fails
    // all_digits.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (whole.empty() || !all_digits(whole)) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> whole_value = digits_value(whole);
    if (!whole_value) {
        return std::nullopt;
    }
    if (point == std::string_view::npos) {
        // Text without a point is returned as it stands, in kHz: "107900" gives 107900.
        return static_cast<std::uint32_t>(*whole_value);
    }
    const std::string_view decimals = text.substr(point + 1);
    if (decimals.empty() || !all_digits(decimals)) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> fraction = decimals_in_khz(decimals);
    if (!fraction) {
        return std::nullopt;
    }
    // For example, "107.9" gives 107 * 1000 + 900 = 107900.
    const std::uint64_t khz = *whole_value * kKhzPerMhz + *fraction;
    if (khz > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(khz);
}

std::string format_mhz(std::uint32_t khz) {
    // Adding 1000 gives four digits with a leading 1, and substr(1) keeps three zero-padded
    // decimals. For 107050 that is "050", which trims to "05" and prints "107.05"; 107000 prints
    // "107.0".
    std::string decimals = std::to_string(1000 + khz % kKhzPerMhz).substr(1);
    while (decimals.size() > 1 && decimals.back() == '0') {
        decimals.pop_back();
    }
    return std::to_string(khz / kKhzPerMhz) + "." + decimals;
}

} // namespace kesaclient
