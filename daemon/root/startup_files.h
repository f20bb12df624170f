/* The two small files read at start-up: the locale and the session bus address. */
#ifndef KESA_STARTUP_FILES_H
#define KESA_STARTUP_FILES_H

#include <optional>
#include <string>

namespace kesa {

inline constexpr const char *kLocaleFile = "/etc/pelo-af-init/locale";
/* Relative: the file is looked for in the folder the daemon is started in. */
inline constexpr const char *kSessionBusFile = "session_bus_address.user";

/* The locale named by the file's "LANG=" line, or the default locale. */
std::string locale_from_file(const char *path);

/* The session bus address of the file's "DBUS_SESSION_BUS_ADDRESS='" line, quotes removed. */
std::optional<std::string> session_bus_address_from_file(const char *path);

} // namespace kesa

#endif
