/* The handset's transmitter chip: the attribute files of its I2C device for the fixed
 * settings, the region's pre-emphasis, the RDS texts, the output power and the signal tone,
 * and its radio node for tuning and muting. The output power comes from the calibration of the
 * region's standard. */
#ifndef KESA_HANDSET_CHIP_H
#define KESA_HANDSET_CHIP_H

#include <functional>
#include <string>

#include "drivers/handset/calibration_store.h"
#include "drivers/handset/chip_attributes.h"
#include "drivers/handset/chip_claim.h"
#include "drivers/handset/radio_node.h"
#include "drivers/transmitter_chip.h"

namespace kesa {

/* The calibrated power level of a standard ("fcc", "etsi", "anfr"); 0 when none can be had. */
using PowerCalibration = std::function<unsigned(const char *standard)>;

class HandsetChip final : public TransmitterChip {
  public:
    explicit HandsetChip(std::string attribute_directory = kAttributeDirectory,
                         PowerCalibration calibration = read_calibrated_power);

    void claim() override { claim_.acquire(attributes_.directory()); }
    /* The fixed attributes, then the first radio node that opens. */
    ChipStart start() override;
    bool ready() const override { return radio_.is_open(); }
    /* Reads the standard's calibrated power and writes the pre-emphasis; the band is the
     * region's. */
    std::optional<Band> apply_region(const RegionPlan &plan) override;
    void set_mute(bool mute) override { radio_.set_mute(mute); }
    Result tune(uint32_t khz) override { return radio_.tune(khz); }
    /* The calibrated level, never below the lowest level and lowered while charging. */
    std::optional<unsigned> apply_power_level(bool charger_connected) override;
    Result write_rds_station_name(std::string_view name) override {
        return attributes_.write_rds_station_name(name);
    }
    Result write_rds_text(std::string_view text) override {
        return attributes_.write_rds_text(text);
    }
    /* The chip takes the texts' bytes as they are. */
    std::size_t rds_text_length(std::string_view text) const override { return text.size(); }
    void write_tone(Tone tone) override { attributes_.write_tone(tone); }

  private:
    ChipAttributes attributes_;
    RadioNode radio_;
    ChipClaim claim_;
    PowerCalibration calibration_;
    unsigned calibrated_power_level_ = 0;
};

} // namespace kesa

#endif
