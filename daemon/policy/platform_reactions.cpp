/* What the handset's conditions do to the transmitter: headphones, USB and calls suspend it
 * and bring it back, offline mode switches it off, the charger lowers its power, and audio
 * silences the tone. */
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
