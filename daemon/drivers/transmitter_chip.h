/* What the transmitter policy asks of a transmitter chip, whichever kind of chip it is: bring it
 * up, the band it allows in a region, tuning, muting, output power, the RDS texts and the
 * signal tone. Each kind of chip implements it in a folder of its own; the composition root
 * picks one at start and puts it in a holder (chip_holder.h), and nothing above this interface
 * knows which. */
#ifndef KESA_TRANSMITTER_CHIP_H
#define KESA_TRANSMITTER_CHIP_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "rules/region_plan.h"

namespace kesa {

/* The frequencies a transmitter may be tuned to: freq_min, then every freq_step kHz up to
 * freq_max. */
struct Band {
    unsigned freq_min = 0;
    unsigned freq_max = 0;
    unsigned freq_step = 100;
};

/* The signal tone: the chirp, or silence. */
enum class Tone { chirp, silence };

/* How bringing a chip up ended. */
enum class ChipStart {
    ready,
    settings_failed, /* a setting the chip needs could not be programmed */
    device_failed,   /* the device through which it is tuned and muted cannot be used */
};

class TransmitterChip {
  public:
    virtual ~TransmitterChip() = default;

    /* Blocks until no other daemon drives this chip, and keeps it for the life of the chip. */
    virtual void claim() = 0;

    /* Programs the settings that never change and makes the chip ready to be tuned and
     * muted. Every failure is reported here. */
    virtual ChipStart start() = 0;
    /* start() found a device to tune and mute. */
    virtual bool ready() const = 0;

    /* Programs what the region decides (pre-emphasis, the power it allows) and answers the
     * band the chip allows in it: the region's band, or the part of it the chip can tune, on
     * the same grid. Nothing when the chip can tune no frequency of the region's band. */
    virtual std::optional<Band> apply_region(const RegionPlan &plan) = 0;

    /* A failure is reported, and changes nothing else. */
    virtual void set_mute(bool mute) = 0;
    /* Tunes to the frequency: done, failed, or rejected when the chip tuned to another
     * frequency than the one asked. */
    virtual Result tune(uint32_t khz) = 0;
    /* Writes the output power for on air, lower while a charger is connected; the level
     * written, or nothing when it could not be. */
    virtual std::optional<unsigned> apply_power_level(bool charger_connected) = 0;

    /* The texts as the user set them, in UTF-8; each chip writes them in its own form. */
    virtual Result write_rds_station_name(std::string_view name) = 0;
    virtual Result write_rds_text(std::string_view text) = 0;
    /* The length of an RDS text as the chip counts it, against the radio text's limit: in
     * bytes for a chip that takes the UTF-8 as it is, in characters for one that writes each
     * character as one byte. */
    virtual std::size_t rds_text_length(std::string_view text) const = 0;

    /* Plays or silences the signal tone, on a chip that has one; failures are reported. */
    virtual void write_tone(Tone tone) = 0;

  protected:
    TransmitterChip() = default;
    TransmitterChip(const TransmitterChip &) = delete;
    TransmitterChip &operator=(const TransmitterChip &) = delete;
};

} // namespace kesa

#endif
