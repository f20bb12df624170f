/* The two small files read at start-up: the locale and the session bus address. */
#ifndef KESA_STARTUP_FILES_H
#define KESA_STARTUP_FILES_H

#include <optional>
#include <string>
#include <string_view>

constexpr const char *kLocaleFile = "/etc/pelo-af-init/locale";
constexpr const char *kDefaultLocale = "en_GB";
constexpr const char *kSessionBusFile = "session_bus_address.user";

/* The text after key in the first line that contains it, without the line's newline.
 * Lines are read in pieces of at most 99 characters. Nothing when the file cannot be read
 * or no line holds the key. */
std::optional<std::string> value_after_key(const char *path, std::string_view key);

/* The locale named by the "LANG=" line of the locale file, or the default locale. */
std::string locale_from_file(const char *path);

/* The session bus address of the file's "DBUS_SESSION_BUS_ADDRESS='" line, quotes removed. */
std::optional<std::string> session_bus_address_from_file(const char *path);

#endif
