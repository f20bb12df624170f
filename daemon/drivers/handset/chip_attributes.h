/* The transmitter chip's attribute files: every value the daemon writes to the chip, each in
 * the chip's own format. One-shot writes, nothing held open; failures are reported here. */
#ifndef KESA_CHIP_ATTRIBUTES_H
#define KESA_CHIP_ATTRIBUTES_H

#include <string>
#include <string_view>

#include "base/result.h"
#include "drivers/transmitter_chip.h"

namespace kesa {

inline constexpr const char *kAttributeDirectory = "/sys/bus/i2c/devices/2-0063/";
inline constexpr unsigned kRdsStationNameLength = 8;

enum class AttributeWrite { ok, open_failed, write_failed };

class ChipAttributes {
  public:
    explicit ChipAttributes(std::string directory = kAttributeDirectory)
        : directory_(std::move(directory)) {}

    /* Stereo pilot tone and RDS programme identification; stops at the first failure. */
    Result write_fixed_settings() const;
    Result write_preemphasis(unsigned microseconds) const;
    /* The text with its terminating NUL. */
    Result write_rds_text(std::string_view text) const;
    /* Exactly eight characters, cut or padded with blanks, and a NUL. */
    Result write_rds_station_name(std::string_view name) const;
    Result write_power_level(unsigned level) const;
    /* The signal tone's four attributes in order; a failing one is reported and the rest
     * written. */
    void write_tone(Tone tone) const;

    /* Opens the attribute write-only (no creation, no truncation), writes the bytes once and
     * closes it. errno tells why on failure. */
    AttributeWrite write(const char *name, std::string_view bytes) const;

    const std::string &directory() const { return directory_; }

  private:
    Result write_or_report(const char *name, std::string_view bytes, const char *open_message,
                           const char *write_message) const;

    std::string directory_;
};

/* The bytes of a number written as decimal text, with or without its terminating NUL. */
std::string_view decimal_bytes(char (&buffer)[10], unsigned value, bool with_nul);

} // namespace kesa

#endif
