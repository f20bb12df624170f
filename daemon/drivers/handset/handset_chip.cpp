/*
 * Drives the chip in a fixed order. start writes the fixed attributes and then opens the radio
 * node. apply_region keeps the standard's calibrated level for later, and apply_power_level turns
 * that level into the one written to the chip.
 */
#include "drivers/handset/handset_chip.h"

#include "rules/power_level.h"

namespace kesa {

HandsetChip::HandsetChip(std::string attribute_directory, PowerCalibration calibration)
    : attributes_(std::move(attribute_directory)), calibration_(std::move(calibration)) {}

ChipStart HandsetChip::start() {
    if (attributes_.write_fixed_settings() != Result::done) {
        // The radio node is not opened when the fixed settings fail.
        return ChipStart::settings_failed;
    }
    if (!radio_.open()) {
        return ChipStart::device_failed;
    }
    return ChipStart::ready;
}

std::optional<Band> HandsetChip::apply_region(const RegionPlan &plan) {
    calibrated_power_level_ = calibration_(plan.standard);
    attributes_.write_preemphasis(plan.preemphasis);
    return Band{plan.freq_min, plan.freq_max, plan.freq_step};
}

std::optional<unsigned> HandsetChip::apply_power_level(bool charger_connected) {
    unsigned level = effective_power_level(calibrated_power_level_, charger_connected);
    if (attributes_.write_power_level(level) != Result::done) {
        return std::nullopt;
    }
    return level;
}

} // namespace kesa
