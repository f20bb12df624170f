#include "policy/transmitter.h"

#include "rules/channel_grid.h"

namespace kesa {

Transmitter::Transmitter(Drivers drivers, TransmitterEvents &events, TransmitterTimings timings)
    : chip_holder_(drivers.chip_holder), settings_(drivers.settings), events_(events),
      timings_(timings) {}

Result Transmitter::set_frequency(unsigned khz) {
    return apply_frequency(khz, StoreSetting::yes);
}

/* Takes a frequency on the band's grid; while on air the chip is tuned to it at once and the
 * power level applied again. */
Result Transmitter::apply_frequency(unsigned khz, StoreSetting store) {
    if (chip() == nullptr || !chip()->ready()) {
        return Result::failed;
    }
    if (band_.freq_min > band_.freq_max ||
        !frequency_on_grid(khz, band_.freq_min, band_.freq_max, band_.freq_step)) {
        return Result::rejected;
    }
    unsigned previous = frequency_;
    take_frequency(khz, store);
    if (!on_air()) {
        return Result::done;
    }
    Result result = chip() ? chip()->tune(khz) : Result::failed;
    if (result == Result::rejected && previous != khz) {
        /* The chip tuned elsewhere: refused like a frequency off the grid, so the previous
         * one comes back, on the chip and in the settings. */
        take_frequency(previous, store);
        if (chip()) {
            chip()->tune(previous);
        }
    }
    apply_power_level();
    return result;
}

void Transmitter::take_frequency(unsigned khz, StoreSetting store) {
    frequency_ = khz;
    if (store == StoreSetting::yes) {
        settings_.store_frequency(khz);
    }
}

/* The chip's output power for on air, lowered while a charger is connected. */
Result Transmitter::apply_power_level() {
    std::optional<unsigned> written =
        chip() ? chip()->apply_power_level(conditions_.charger) : std::nullopt;
    if (!written) {
        return Result::failed;
    }
    power_level_ = *written;
    return Result::done;
}

Result Transmitter::set_rds_text(const char *text) {
    return apply_rds_text(text, StoreSetting::yes);
}

Result Transmitter::set_rds_station_name(const char *name) {
    return apply_rds_station_name(name, StoreSetting::yes);
}

/* The limit counts the text as the chip does: the bytes of a chip that takes UTF-8 as it is,
 * the characters of one that writes a byte for each. Without a chip the texts are only taken,
 * for the one that comes. */
Result Transmitter::apply_rds_text(const char *text, StoreSetting store) {
    if (text == nullptr || chip_holder_.rds_text_length(text) > kRdsTextLimit) {
        return Result::rejected;
    }
    Result result = chip() ? chip()->write_rds_text(text) : Result::done;
    if (result == Result::done) {
        rds_text_ = text;
        if (store == StoreSetting::yes) {
            settings_.store_rds_text(rds_text_);
        }
    }
    return result;
}

Result Transmitter::apply_rds_station_name(const char *name, StoreSetting store) {
    if (name == nullptr) {
        return Result::rejected;
    }
    Result result = chip() ? chip()->write_rds_station_name(name) : Result::done;
    if (result == Result::done) {
        rds_station_name_ = name;
        if (store == StoreSetting::yes) {
            settings_.store_rds_station_name(rds_station_name_);
        }
    }
    return result;
}

void Transmitter::mute_chip(bool mute) {
    if (chip()) {
        chip()->set_mute(mute);
    }
}

void Transmitter::write_chip_tone(Tone tone) {
    if (chip()) {
        chip()->write_tone(tone);
    }
}

} // namespace kesa
