/*
 * Maps each simulated fact onto the kernel's devices and a distribution's services: the card's
 * jack and function element, the USB power supply, ModemManager calls, radio switches, UPower's
 * line power, and the audio server or sound folder. Checked results go through require, which
 * throws std::runtime_error. Only call keeps state: call_ holds the call it created, so a repeated
 * call(true) changes that call instead of adding another.
 */
#include "mainline_profile_hands.h"

#include <stdexcept>
#include <utility>

#include "base/pulse_server.h"
#include "devices/sound_card.h"

namespace sim {

namespace {

void require(bool sent, const char *what) {
    if (!sent) {
        throw std::runtime_error(std::string("sim: the mainline stand-in did not send ") + what);
    }
}

} // namespace

MainlineProfileHands::MainlineProfileHands(MainlinePlatform &platform, SoundCard &card,
                                           std::string jack_control,
                                           std::optional<std::string> routing_element,
                                           PulseServer *audio_server)
    : platform_(platform), card_(card), jack_control_(std::move(jack_control)),
      routing_element_(std::move(routing_element)), audio_server_(audio_server) {}

void MainlineProfileHands::headphones(bool in) {
    card_.set_jack_plugged(in, jack_control_);
}

/* A computer's port is a standard downstream port; unplugged, the driver knows no type. */
void MainlineProfileHands::usb_host(bool connected) {
    // Unplugged, the type is "Unknown".
    platform_.power_supply().set_online(connected, connected ? "SDP" : "Unknown");
}

/* A call is made active, and ends as the modem ends one: terminated, then deleted. */
void MainlineProfileHands::call(bool active) {
    FakeModemManager &modems = platform_.modem_manager();
    // The first active call adds one; while one exists, call(true) sets it active again, and
    // call(false) without one does nothing.
    if (active && call_.empty()) {
        call_ = modems.add_call(platform_.modem(), CallState::active);
        require(!call_.empty(), "the call");
    } else if (active) {
        require(modems.set_call_state(call_, CallState::active), "the call's state");
    } else if (!call_.empty()) {
        // call_ is cleared before the end is sent, so even if require throws, the next call(true)
        // adds a new call.
        std::string ending = std::exchange(call_, {});
        // With &&, the call is removed only after it was terminated.
        require(modems.set_call_state(ending, CallState::terminated) && modems.remove_call(ending),
                "the call's end");
    }
}

void MainlineProfileHands::offline(bool on) {
    for (const std::unique_ptr<RadioSwitch> &radio : platform_.radio_switches()) {
        // Every switch counts, including ones added later with add_radio_switch.
        radio->block(on);
    }
}

void MainlineProfileHands::charger(bool connected) {
    require(platform_.upower().set_online(platform_.line_power(), connected),
            "the line power's change");
}

void MainlineProfileHands::routing(bool to_transmitter) {
    if (!routing_element_) {
        throw std::logic_error("sim: no routing element is configured ([sound-card] "
                               "routing-element=): audio always goes to the transmitter");
    }
    card_.set_function_item(to_transmitter ? 1 : 0);
}

void MainlineProfileHands::audio(bool playing) {
    // With an audio server the daemon follows its sink, so the folder is left unchanged.
    if (audio_server_ != nullptr) {
        audio_server_->set_playing(playing);
    } else {
        platform_.asound().set_playing(playing);
    }
}

} // namespace sim
