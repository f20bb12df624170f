/* Bringing the transmitter into a defined, switched-off state when the daemon starts. */
#include "policy/transmitter.h"

#include "rules/region_plan.h"

namespace kesa {

namespace {

constexpr const char *kDefaultStationName = "Kavri   ";
constexpr const char *kDefaultRadioText = " ";

} // namespace

Result Transmitter::start_device(const RegionQuery &query_region) {
    if (start_chip() == Result::failed) {
        return Result::failed;
    }
    std::optional<unsigned> stored = settings_.read_frequency();
    if (!stored) {
        return Result::failed;
    }
    region_code_ = query_region();
    if (program_chip(*stored) == Result::failed) {
        return Result::failed;
    }
    if (set_enabled(false) == Result::failed) {
        return Result::failed;
    }
    return Result::done;
}

/* Brings up the chip connected now. None, or one that went while it was brought up, is no
 * failure: the transmitter waits without a chip until the holder tells of one. */
Result Transmitter::start_chip() {
    const ChipStart started = chip() ? chip()->start() : ChipStart::ready;
    conditions_.no_transmitter = chip() == nullptr;
    if (conditions_.no_transmitter || started == ChipStart::ready) {
        return Result::done;
    }
    if (started == ChipStart::device_failed) {
        state_ = TransmitterState::error;
    }
    return Result::failed;
}

/* The region, the stored RDS texts and the frequency on a chip that was just brought up.
 * Without a chip the texts and the frequency are only taken, for the one that comes. */
Result Transmitter::program_chip(unsigned frequency) {
    if (!region_code_) {
        state_ = TransmitterState::unavailable;
    } else if (chip()) {
        apply_region(*region_code_);
    }
    restore_rds_texts(settings_.read_rds_texts());
    if (!chip()) {
        frequency_ = frequency;
        return Result::done;
    }
    return restore_frequency(frequency);
}

/* The region's settings on the chip, and the band the chip allows in it; a region without a
 * plan, or one whose band the chip cannot tune at all, leaves the transmitter unavailable. */
void Transmitter::apply_region(uint8_t code) {
    std::optional<RegionPlan> plan = region_plan(code);
    std::optional<Band> band = plan && chip() ? chip()->apply_region(*plan) : std::nullopt;
    if (!band) {
        state_ = TransmitterState::unavailable;
        return;
    }
    band_ = *band;
}

/* Writes the stored texts, or the default ones where none are stored or the chip refuses a
 * stored one (one longer than it takes). Nothing is stored here: the user's texts stay as
 * they were set. */
void Transmitter::restore_rds_texts(const StoredRdsTexts &stored) {
    if (!stored.station_name || apply_rds_station_name(stored.station_name->c_str(),
                                                       StoreSetting::no) == Result::rejected) {
        apply_rds_station_name(kDefaultStationName, StoreSetting::no);
    }
    if (!stored.radio_text ||
        apply_rds_text(stored.radio_text->c_str(), StoreSetting::no) == Result::rejected) {
        apply_rds_text(kDefaultRadioText, StoreSetting::no);
    }
}

/* Restores the stored frequency, or the band's start when it is off the grid. Where the
 * region is unavailable the fallback is not stored, so the user's choice survives a start
 * without region data. */
Result Transmitter::restore_frequency(unsigned stored) {
    StoreSetting store =
        state_ == TransmitterState::unavailable ? StoreSetting::no : StoreSetting::yes;
    Result result = apply_frequency(stored, store);
    if (result == Result::rejected) {
        apply_frequency(band_.freq_min, store);
        return Result::done;
    }
    return result;
}

} // namespace kesa
