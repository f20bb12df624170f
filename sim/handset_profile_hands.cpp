/*
 * Turns each simulated fact into a change in the handset's own services. Headphones and USB go
 * through HAL's conditions, the call and offline mode through mode control, the charger through
 * the battery, and routing and audio through the sound card and audio objects. Each method that
 * emits a signal passes its result to require, so a false return becomes a std::runtime_error
 * naming what was not sent.
 */
#include "handset_profile_hands.h"

#include <stdexcept>

#include "handset.h"

namespace sim {

namespace {

void require(bool sent, const char *what) {
    if (!sent) {
        throw std::runtime_error(std::string("sim: the handset's stand-in did not send ") + what);
    }
}

} // namespace

void HandsetProfileHands::headphones(bool in) {
    // The jack types are set before the condition is emitted, so the new list is in place when it
    // goes out: one "headphone" entry when in, empty when out.
    handset_.hal().set_jack_types(in ? std::vector<std::string>{"headphone"}
                                     : std::vector<std::string>{});
    require(handset_.hal().emit_jack_condition("ButtonPressed", "jack"), "the jack condition");
}

/* A computer's port makes the handset a peripheral. */
void HandsetProfileHands::usb_host(bool connected) {
    // The mode is set before ModeChanged is emitted, so the condition goes out with the new mode
    // already in place.
    handset_.hal().set_usb_mode(connected ? "b_peripheral" : "b_idle");
    require(handset_.hal().emit_usb_condition("ModeChanged", ""), "the USB condition");
}

void HandsetProfileHands::call(bool active) {
    require(handset_.mode_control().emit_call_state(active ? "active" : "none", "voice"),
            "the call state");
}

void HandsetProfileHands::offline(bool on) {
    const char *mode = on ? "offline" : "normal";
    // The mode is stored before it is announced, so the stored mode and the signal agree.
    handset_.mode_control().set_device_mode(mode);
    require(handset_.mode_control().emit_device_mode(mode), "the device mode");
}

void HandsetProfileHands::charger(bool connected) {
    FakeBattery &battery = handset_.battery();
    require(connected ? battery.emit_charger_connected() : battery.emit_charger_disconnected(),
            "the charger signal");
}

void HandsetProfileHands::routing(bool to_transmitter) {
    // Item 1 sends audio to the transmitter and item 0 away from it; nothing is emitted, so
    // nothing can fail here.
    handset_.sound_card().set_function_item(to_transmitter ? 1 : 0);
}

void HandsetProfileHands::audio(bool playing) {
    handset_.audio().set_playing(playing);
}

} // namespace sim
