/* Bringing the transmitter into a defined, switched-off state when the daemon starts. */
#ifndef KESA_DEVICE_STARTUP_H
#define KESA_DEVICE_STARTUP_H

#include <cstdint>
#include <optional>

#include "kesa_object.h"
#include "result.h"

constexpr const char *kSystemInfoName = "com.kavri.SystemInfo";
constexpr const char *kSystemInfoPath = "/com/kavri/SystemInfo";
constexpr const char *kSystemInfoInterface = "com.kavri.SystemInfo";
constexpr const char *kRegionKey = "/certs/ccc/pp/kesa-raw";

/* Programs the fixed chip settings, opens the radio node, applies the region, the stored
 * frequency and the default RDS texts, and switches the transmitter off. */
Result start_device(KesaObject *obj);

/* Asks SystemInfo for the region code; nothing when it cannot be had (reported). */
std::optional<uint8_t> query_region_code(KesaObject *obj);

#endif
