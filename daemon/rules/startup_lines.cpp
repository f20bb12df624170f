#include "rules/startup_lines.h"

namespace kesa {

namespace {

/* The longest piece of a line that is looked at in one go. */
constexpr size_t kPieceLength = 99;

/* The next piece of text: up to and including a newline, at most kPieceLength characters. */
std::string_view next_piece(std::string_view &rest) {
    size_t newline = rest.find('\n');
    size_t length = newline == std::string_view::npos ? rest.size() : newline + 1;
    if (length > kPieceLength) {
        length = kPieceLength;
    }
    std::string_view piece = rest.substr(0, length);
    rest.remove_prefix(length);
    return piece.substr(0, piece.find('\0'));
}

} // namespace

std::optional<std::string> value_after_key(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        std::string_view piece = next_piece(text);
        size_t at = piece.find(key);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string_view value = piece.substr(at + key.size());
        if (!value.empty() && value.back() == '\n') {
            value.remove_suffix(1);
        }
        return std::string(value);
    }
    return std::nullopt;
}

std::string locale_from_text(std::string_view text) {
    return value_after_key(text, "LANG=").value_or(kDefaultLocale);
}

std::optional<std::string> session_bus_address_from_text(std::string_view text) {
    std::optional<std::string> value = value_after_key(text, "DBUS_SESSION_BUS_ADDRESS='");
    if (value && !value->empty() && value->back() == '\'') {
        value->pop_back();
    }
    return value;
}

} // namespace kesa
