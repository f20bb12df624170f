/* The SystemInfo service: the region code the handset was made for. */
#ifndef KESA_SYSTEM_INFO_H
#define KESA_SYSTEM_INFO_H

#include <dbus/dbus-glib.h>

#include <cstdint>
#include <optional>

namespace kesa {

inline constexpr const char *kSystemInfoName = "com.kavri.SystemInfo";
inline constexpr const char *kSystemInfoPath = "/com/kavri/SystemInfo";
inline constexpr const char *kSystemInfoInterface = "com.kavri.SystemInfo";
inline constexpr const char *kRegionKey = "/certs/ccc/pp/kesa-raw";

/* The first byte of the region value; nothing when it cannot be had (reported). */
std::optional<uint8_t> query_region_code(DBusGConnection *connection);

} // namespace kesa

#endif
