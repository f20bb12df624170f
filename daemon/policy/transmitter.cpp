#include "policy/transmitter.h"

#include <cstring>

#include "rules/channel_grid.h"
#include "rules/power_level.h"

namespace kesa {

Transmitter::Transmitter(Drivers drivers, TransmitterEvents &events, TransmitterTimings timings)
    : chip_(drivers.chip), radio_(drivers.radio), settings_(drivers.settings), events_(events),
      timings_(timings) {}

Result Transmitter::set_frequency(unsigned khz) {
    return apply_frequency(khz, StoreSetting::yes);
}

/* Takes a frequency on the band's grid; while on air the chip is tuned to it at once and the
 * power level applied again. */
Result Transmitter::apply_frequency(unsigned khz, StoreSetting store) {
    if (!radio_.is_open()) {
        return Result::failed;
    }
    if (band_.freq_min > band_.freq_max ||
        !frequency_on_grid(khz, band_.freq_min, band_.freq_max, band_.freq_step)) {
        return Result::rejected;
    }
    frequency_ = khz;
    if (store == StoreSetting::yes) {
        settings_.store_frequency(khz);
    }
    if (!on_air()) {
        return Result::done;
    }
    Result result = radio_.tune(khz);
    apply_power_level(calibrated_power_level_);
    return result;
}

Result Transmitter::apply_power_level(unsigned level) {
    if (level > calibrated_power_level_) {
        return Result::rejected;
    }
    unsigned effective = effective_power_level(level, conditions_.charger);
    if (chip_.write_power_level(effective) != Result::done) {
        return Result::failed;
    }
    power_level_ = effective;
    return Result::done;
}

Result Transmitter::set_rds_text(const char *text) {
    if (text == nullptr || std::strlen(text) > kRdsTextLimit) {
        return Result::rejected;
    }
    Result result = chip_.write_rds_text(text);
    if (result == Result::done) {
        rds_text_ = text;
    }
    return result;
}

Result Transmitter::set_rds_station_name(const char *name) {
    if (name == nullptr) {
        return Result::rejected;
    }
    Result result = chip_.write_rds_station_name(name);
    if (result == Result::done) {
        rds_station_name_ = name;
    }
    return result;
}

} // namespace kesa
