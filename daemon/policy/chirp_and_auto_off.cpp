/* The signal tone that plays while the transmitter is on air without audio, and the auto-off
 * timer that suspends a transmitter left silent. */
#include "policy/transmitter.h"

namespace kesa {

/* Decides from the state and the audio whether the tone plays, arms the auto-off timer for a
 * silent transmitter (once: a running countdown is not restarted), and resumes a suspended
 * transmitter when sound is played into it. */
void Transmitter::update_chirp() {
    if (on_air() && !audio_through_transmitter(conditions_)) {
        write_chip_tone(Tone::chirp);
        if (!auto_off_.armed()) {
            auto_off_.arm(timings_.auto_off, [this] { auto_off_expired(); });
        }
        return;
    }
    if (suspended_ && audio_may_resume(conditions_)) {
        resume();
    }
    write_chip_tone(Tone::silence);
}

/* A transmitter still on air and silent when the countdown ends is suspended. */
void Transmitter::auto_off_expired() {
    if (!suspended_ && !audio_through_transmitter(conditions_) && on_air()) {
        suspend(nullptr);
    }
}

} // namespace kesa
