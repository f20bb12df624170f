/*
 * Carries out the interactive commands on a simulated mainline machine. Each command says what
 * happens, changes the handset's device, service or sound card, and prints what the kernel or
 * service reported. While a daemon owns its bus name, the command then waits until the daemon has
 * handled the change. Sound card changes are waited for by counting the card's element reads,
 * while uevents and service signals go through DaemonCatchUp. The remembered flags feed
 * describe().
 */
#include "mainline_controls.h"

#include "base/wait_until.h"
#include "narrator.h"

namespace simulate {

namespace {

using namespace std::chrono_literals;

constexpr const char *kUpower = "org.freedesktop.UPower";
constexpr const char *kModemManager = "org.freedesktop.ModemManager1";
constexpr const char *kControlAction = "com.kavri.KESa.control";

} // namespace

// A device change is reported as a uevent and waited for through catch_up_ only when a daemon owns
// its name; otherwise there is no daemon to catch up with.
void MainlineControls::tell_device(const std::string &report) {
    say("  " + report + " (uevent \"change\")");
    if (daemon_running()) {
        catch_up_.after_report();
    }
}

void MainlineControls::tell_service(const std::string &service) {
    // Every signal the service sent since the last take is drained, so no line is told twice.
    for (const std::string &line : reports_.take_service_signals()) {
        say("  " + line);
    }
    if (daemon_running()) {
        catch_up_.after_report(service);
    }
}

/* The daemon reads the card's controls and its playback together once a second, one read each:
 * the first poll after the change sees it, and a read of a control in the poll after that shows
 * the daemon is done with it. */
void MainlineControls::wait_for_card_reads() {
    if (!daemon_running()) {
        return;
    }
    // The routing element adds a read to each poll. For example, with it per_poll is 2, and after
    // 10 reads the wait ends at 13 reads: one full poll plus the first read of the next one.
    const int per_poll = handset_.routing_element() ? 2 : 1;
    // The count is taken after the caller has already changed the card, so every read counted from
    // here can see the change.
    const int reads = handset_.sound_card().elem_reads();
    // The command goes on after at most 10 s whether or not the reads arrived; the wait's result
    // is not checked.
    sim::wait_until([&] { return handset_.sound_card().elem_reads() >= reads + per_poll + 1; },
                    10s);
}

void MainlineControls::headphones(bool in) {
    say(in ? "Headphones are plugged in." : "The headphones are pulled out.");
    headphones_in_ = in;
    handset_.hands().headphones(in);
    // The jack report is printed before the wait, so the narration shows what the kernel reported
    // ahead of the daemon's reaction.
    say("  " + reports_.jack());
    wait_for_card_reads();
}

void MainlineControls::usb(const std::string &plugged_into) {
    // Any word other than "host" or "charger" is treated as unplugging, and usb_ keeps the word as
    // given, for example "none".
    if (plugged_into == "host") {
        say("The USB cable is plugged into a computer's port.");
        handset_.hands().usb_host(true);
    } else if (plugged_into == "charger") {
        say("The USB cable is plugged into a wall charger.");
        // A wall charger only sets the USB power supply online with a charger type, while a
        // computer's port goes through the hands' usb_host.
        handset_.power_supply().set_online(true, "DCP");
    } else {
        say("The USB cable is unplugged.");
        handset_.hands().usb_host(false);
    }
    usb_ = plugged_into;
    tell_device(reports_.power_supply());
}

void MainlineControls::device_mode(bool offline) {
    say(offline ? "Every radio is switched off (offline mode)."
                : "The radios are switched on again (normal mode).");
    offline_ = offline;
    handset_.hands().offline(offline);
    tell_device(reports_.radio_switches());
}

void MainlineControls::call(bool active) {
    say(active ? "A call becomes active." : "The call ends.");
    call_active_ = active;
    handset_.hands().call(active);
    tell_service(kModemManager);
}

void MainlineControls::charger(bool connected) {
    say(connected ? "A charger is plugged in." : "The charger is unplugged.");
    charger_connected_ = connected;
    handset_.hands().charger(connected);
    tell_service(kUpower);
}

/* A player opens the card's playback substream and starts it; the kernel then shows it
 * RUNNING in /proc/asound, where the daemon reads it once a second with the card's controls. */
void MainlineControls::audio(bool playing) {
    // Asking for the current state only says so: the substream is not touched and there is no wait
    // for the card.
    if (playing == playing_) {
        say(playing ? "Audio is playing already." : "No audio is playing.");
        return;
    }
    playing_ = playing;
    say(playing ? "Audio plays through the sound card." : "The audio stops.");
    handset_.hands().audio(playing);
    say("  " + reports_.playback());
    wait_for_card_reads();
}

void MainlineControls::mixer(bool on) {
    say(std::string("The sound card's routing element is set to ") +
        (on ? "On: audio goes out through the transmitter." : "Off."));
    routed_ = on;
    handset_.hands().routing(on);
    say("  " + reports_.routing());
    wait_for_card_reads();
}

// The code is ignored, because the mainline profile reads its region only from the configuration
// file.
void MainlineControls::region(int) {
    say("The mainline profile takes its region from the configuration file ([transmitter] "
        "region=).");
}

void MainlineControls::authorization(bool allowed) {
    // The change is made before it is told, so that a client acting on the line meets it.
    allowed_ = allowed;
    // allow reports whether polkit took the change; allowed_ is updated even when it did not.
    const bool taken = handset_.polkit().allow(allowed);
    say(std::string("The authorization service (polkit) answers ") + (allowed ? "yes" : "no") +
        " from now on when a client asks for \"" + kControlAction + "\".");
    if (!taken) {
        say("  (the authorization service did not take the change)");
    }
}

void MainlineControls::modulator(bool in) {
    // "out" with nothing plugged in only says so and changes nothing.
    if (!in && modulators_.empty()) {
        say("No FM transmitter is plugged in.");
        return;
    }
    int index = 0;
    if (in) {
        // Indexes only grow: plugging radio0, pulling it out and plugging again gives radio1.
        index = next_index_++;
        say("An FM transmitter is plugged in at /dev/radio" + std::to_string(index) + ".");
        handset_.plug_modulator(index);
        modulators_.insert(index);
    } else {
        // This is the lowest index in the set, which is the oldest modulator still plugged in,
        // since indexes only grow.
        index = *modulators_.begin();
        say("The FM transmitter at /dev/radio" + std::to_string(index) + " is pulled out.");
        handset_.unplug_modulator(index);
        modulators_.erase(index);
    }
    say("  video4linux radio" + std::to_string(index) +
        (in ? " (uevent \"add\")" : " (uevent \"remove\")"));
    // This is the same wait as in tell_device, after an "add" or "remove" uevent line.
    if (daemon_running()) {
        catch_up_.after_report();
    }
}

// With the defaults and a radio_index of 0 in the options, the text ends "authorization allow,
// modulator /dev/radio0".
std::string MainlineControls::describe() const {
    return std::string("headphones ") + (headphones_in_ ? "in" : "out") + ", USB " + usb_ +
           ", radio switches " + (offline_ ? "blocked" : "unblocked") + ", " +
           (call_active_ ? "a call" : "no call") + ", charger " +
           (charger_connected_ ? "on" : "off") + ", audio " + (playing_ ? "playing" : "stopped") +
           ", routing " + (routed_ ? "on" : "off") + ", authorization " +
           (allowed_ ? "allow" : "deny") + ", " +
           (modulators_.empty() ? std::string("no modulator")
                                : "modulator /dev/radio" + std::to_string(*modulators_.begin()));
}

} // namespace simulate
