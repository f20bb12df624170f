/* The lines of the two small files read at start-up: the locale file and the session-bus
 * file. Only the text is looked at here; reading the files is the caller's. */
#ifndef KESA_STARTUP_LINES_H
#define KESA_STARTUP_LINES_H

#include <optional>
#include <string>
#include <string_view>

namespace kesa {

inline constexpr const char *kDefaultLocale = "en_GB";

/* The text after key in the first line that contains it, without the line's newline. Lines
 * are looked at in pieces of at most 99 characters (a key across a piece boundary is not
 * found), and a piece ends at a NUL byte. Nothing when no piece holds the key. */
std::optional<std::string> value_after_key(std::string_view text, std::string_view key);

/* The locale named by the "LANG=" line, or the default locale. */
std::string locale_from_text(std::string_view text);

/* The address of the "DBUS_SESSION_BUS_ADDRESS='" line, its closing quote removed. */
std::optional<std::string> session_bus_address_from_text(std::string_view text);

} // namespace kesa

#endif
