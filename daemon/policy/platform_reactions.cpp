/* What the platform's conditions do to the transmitter: headphones, USB and calls suspend it
 * and bring it back, offline mode switches it off, the charger lowers its power, and audio
 * silences the tone; a transmitter that is pulled out suspends it, and one plugged in brings it
 * back. */
#include "policy/transmitter.h"

namespace kesa {

void Transmitter::headphones_read(bool plugged) {
    conditions_.headphones = plugged;
    if (!plugged) {
        resume_if_nothing_suspends();
    } else if (on_air()) {
        suspend("kesa_ni_cable_error");
    }
}

void Transmitter::usb_read(bool connected) {
    conditions_.usb = connected;
    if (!connected) {
        resume_if_nothing_suspends();
    } else if (on_air()) {
        suspend("kesa_ni_usb_error");
    }
}

void Transmitter::call_read(bool active) {
    conditions_.call = active;
    if (!active) {
        resume_if_nothing_suspends();
    } else if (on_air()) {
        suspend(nullptr);
    }
}

/* Offline mode switches off for good; it ends with no automatic switch-on. */
void Transmitter::device_mode_read(bool offline) {
    conditions_.offline = offline;
    if (offline && on_air()) {
        set_enabled(false);
        events_.state_announcement();
    }
}

/* A transmitter that goes suspends one that is on, like headphones; while it is off only
 * startable changes. One that comes is switched off and given the region, the stored texts and
 * the frequency (its band may differ from the last one's), and brings a suspended transmitter
 * back. Either is announced. */
void Transmitter::transmitter_read(bool connected) {
    const bool was_connected = !conditions_.no_transmitter;
    conditions_.no_transmitter = !connected;
    if (!connected) {
        if (on_air()) {
            suspend("kesa_ni_transmitter_error");
        } else if (was_connected) {
            events_.state_announcement();
        }
        return;
    }
    state_ = TransmitterState::disabled;
    mute_chip(true);
    program_chip(frequency_);
    if (suspended_ && !suspension_holds(conditions_)) {
        resume();
    } else {
        events_.state_announcement();
    }
}

void Transmitter::charger_read(bool connected) {
    conditions_.charger = connected;
    if (on_air()) {
        apply_power_level();
    }
}

void Transmitter::sink_running_read(bool running) {
    conditions_.sink_running = running;
    update_chirp();
}

void Transmitter::mixer_routing_changed(bool routed) {
    conditions_.mixer_routed = routed;
    update_chirp();
}

} // namespace kesa
