#include "handset_controls.h"

#include "audio_playback.h"
#include "base/wait_until.h"
#include "narrator.h"

namespace simulate {

namespace {

using namespace std::chrono_literals;

/* The chip attribute the daemon writes last each time it re-evaluates the chirp. */
constexpr const char *kLastToneAttribute = "tone_on_time";

/* The daemon's mode-control service calls offline mode "flight". */
constexpr const char *kOfflineMode = "flight";

} // namespace

void HandsetControls::headphones(bool in) {
    say(in ? "Headphones are plugged in." : "The headphones are pulled out.");
    headphones_in_ = in;
    handset_.hal().set_jack_types(in ? std::vector<std::string>{"headphone"}
                                     : std::vector<std::string>{});
    handset_.hal().emit_jack_condition("ButtonPressed", in ? "jack_insert" : "jack_remove");
}

void HandsetControls::usb(const std::string &mode) {
    say("The USB controller reports mode \"" + mode + "\"" +
        (mode == "b_idle" ? " (no cable)." : " (a cable is connected)."));
    usb_mode_ = mode;
    handset_.hal().set_usb_mode(mode);
    handset_.hal().emit_usb_condition("ModeChanged", "");
}

void HandsetControls::device_mode(bool offline) {
    say(offline ? std::string("The device goes offline (mode \"") + kOfflineMode + "\")."
                : std::string("The device returns to normal mode."));
    offline_ = offline;
    const std::string mode = offline ? kOfflineMode : "normal";
    handset_.mode_control().set_device_mode(mode);
    handset_.mode_control().emit_device_mode(mode);
}

void HandsetControls::call(bool active) {
    say(active ? "A call becomes active." : "The call ends.");
    call_active_ = active;
    handset_.mode_control().emit_call_state(active ? "active" : "none", "voice");
}

void HandsetControls::charger(bool connected) {
    say(connected ? "A charger is plugged in." : "The charger is unplugged.");
    charger_connected_ = connected;
    if (connected) {
        handset_.battery().emit_charger_connected();
    } else {
        handset_.battery().emit_charger_disconnected();
    }
}

/* The daemon re-reads the sink, and rewrites the chirp, once per sink event of the audio
 * server. Once this process has seen the sink in its new state, the events that led there are
 * counted; the daemon has taken the change in when it has written the chirp that often. */
void HandsetControls::audio(bool playing) {
    if (playing == playing_) {
        say(playing ? "Audio is playing already." : "No audio is playing.");
        return;
    }
    playing_ = playing;
    const int events_before = sink_events_.events();
    const std::size_t writes_before = devices_.pending_writes(kLastToneAttribute);
    const std::optional<int> events = change_playback(handset_, sink_events_, playing);
    if (!events) {
        return;
    }
    /* A modulator has no signal tone: nothing to wait for. */
    if (daemon_running() && handset_.options().chip == sim::Chip::handset) {
        const std::size_t reports = static_cast<std::size_t>(*events - events_before);
        sim::wait_until(
            [&] { return devices_.pending_writes(kLastToneAttribute) >= writes_before + reports; },
            10s);
    }
}

/* The daemon reads the element once a second: the first read after the change sees it, and
 * the one after that shows the daemon is done with the first. */
void HandsetControls::mixer(bool on) {
    say(std::string("The sound card's \"KESA Function\" is set to ") +
        (on ? "On: audio goes out through the transmitter." : "Off."));
    mixer_on_ = on;
    handset_.sound_card().set_function_item(on ? 1 : 0);
    if (daemon_running()) {
        const int reads = handset_.sound_card().elem_reads();
        sim::wait_until([&] { return handset_.sound_card().elem_reads() >= reads + 2; }, 10s);
    }
}

void HandsetControls::region(int code) {
    say("The handset reports region " + std::to_string(code) +
        " from now on; kesad reads it when it starts (restart).");
    region_ = code;
    handset_.system_info().set_region_bytes({static_cast<std::uint8_t>(code)});
}

void HandsetControls::authorization(bool) {
    say("The handset asks nobody whether a client may change the transmitter.");
}

void HandsetControls::modulator(bool) {
    say("The handset's transmitter chip is built in: it cannot be plugged in or pulled out.");
}

std::string HandsetControls::describe() const {
    return std::string("headphones ") + (headphones_in_ ? "in" : "out") + ", USB " + usb_mode_ +
           ", mode " + (offline_ ? kOfflineMode : "normal") + ", " +
           (call_active_ ? "a call" : "no call") + ", charger " +
           (charger_connected_ ? "on" : "off") + ", audio " + (playing_ ? "playing" : "stopped") +
           ", mixer " + (mixer_on_ ? "on" : "off") + ", region " + std::to_string(region_);
}

} // namespace simulate
