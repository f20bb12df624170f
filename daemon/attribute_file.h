/* One-shot writes to the transmitter chip's sysfs attributes. */
#ifndef KESA_ATTRIBUTE_FILE_H
#define KESA_ATTRIBUTE_FILE_H

#include <cstddef>
#include <string_view>

#include "result.h"

constexpr const char *kAttributeDirectory = "/sys/bus/i2c/devices/2-0063/";

enum class AttributeWrite { ok, open_failed, write_failed };

/* Opens the attribute write-only (no creation, no truncation), writes the bytes once and
 * closes it. errno tells why on failure. */
AttributeWrite write_attribute(const char *name, std::string_view bytes);

/* write_attribute, printing open_message or write_message with perror on failure. */
Result write_attribute_or_report(const char *name, std::string_view bytes, const char *open_message,
                                 const char *write_message);

/* The bytes of a number written as decimal text, with or without its terminating NUL. */
std::string_view decimal_bytes(char (&buffer)[10], unsigned value, bool with_nul);

#endif
