/* Switching the transmitter on and off: the one place where either happens. */
#include "policy/transmitter.h"

namespace kesa {

Result Transmitter::switch_on() {
    return set_enabled(true);
}

Result Transmitter::switch_off() {
    Result result = set_enabled(false);
    auto_off_.cancel();
    return result;
}

/* Switching off also closes the resume window: the transmitter will not come back by itself.
 * A change is stored, the tone follows it, and the frequency is applied again (tuning the
 * chip when on air). */
Result Transmitter::set_enabled(bool on) {
    if (state_ == TransmitterState::unavailable) {
        return Result::rejected;
    }
    if (on) {
        if (on_air()) {
            return Result::done;
        }
        Result result = try_switch_on();
        if (result != Result::done) {
            return result;
        }
    } else {
        suspended_ = false;
        resume_window_.cancel();
        if (state_ == TransmitterState::disabled) {
            return Result::done;
        }
        mute_chip(true);
        state_ = TransmitterState::disabled;
    }
    settings_.store_enabled(on);
    update_chirp();
    apply_frequency(frequency_, StoreSetting::yes);
    return Result::done;
}

/* Unmutes, applies the power level and checks the frequency; mutes again on failure. */
Result Transmitter::try_switch_on() {
    if (switch_on_blocked(conditions_)) {
        mute_chip(true);
        state_ = TransmitterState::disabled;
        return Result::rejected;
    }
    mute_chip(false);
    Result result = apply_power_level();
    if (result == Result::done) {
        result = apply_frequency(frequency_, StoreSetting::yes);
    }
    if (result != Result::done) {
        mute_chip(true);
        return result;
    }
    state_ = TransmitterState::enabled;
    return Result::done;
}

void Transmitter::stop() {
    auto_off_.cancel();
    resume_window_.cancel();
    suspended_ = false;
    if (!on_air()) {
        return;
    }
    mute_chip(true);
    state_ = TransmitterState::disabled;
    write_chip_tone(Tone::silence);
}

} // namespace kesa
