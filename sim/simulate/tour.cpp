/*
 * Runs the scripted tour of the daemon through start-up, tuning, audio, headphones, a call,
 * offline mode, a charger, silence and idle exit, printing each event as a plain line. Tour picks
 * its paths from the handset options: with a V4L2 chip it prints the modulator's requests instead
 * of chip attributes, and in the mainline profile it changes facts through MainlineControls and
 * reads devices through SourceReports instead of emitting the handset's service signals. Each
 * section changes something, waits for a fixed number of daemon signals through signals(), which
 * then empties the client's event queue, and ends in step(), which prints the state and calls the
 * observer. Missing signals and a daemon that does not exit with 0 count as failures and turn the
 * exit status to 1.
 */
#include "tour.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include <linux/videodev2.h>

#include "base/wait_until.h"
#include "daemon_view.h"
#include "device_log.h"
#include "mainline_controls.h"
#include "source_reports.h"
#include "stored_settings.h"
#include "values.h"

namespace simulate {

namespace {

using namespace std::chrono_literals;

void say(const std::string &line) {
    std::cout << line << std::endl;
}

// NUL bytes are spelled as backslash-zero so raw chip attribute contents print on one quoted line,
// e.g. the bytes '1' and NUL print as "1\0" in quotes.
std::string printable(std::string bytes) {
    std::string out;
    for (char c : bytes) {
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return "\"" + out + "\"";
}

class Tour {
  public:
    // view_ is declared before mainline_, which keeps a reference to *view_, so it is built first
    // and destroyed after it.
    Tour(sim::Handset &handset, const Observer &observer) : h_(handset), observer_(observer) {
        if (h_.options().chip == sim::Chip::v4l2) {
            modulator_log_ = std::make_unique<DeviceLog>(h_);
        }
        if (h_.options().profile == sim::Profile::mainline) {
            view_ = std::make_unique<DaemonView>(h_);
            mainline_ = std::make_unique<MainlineControls>(h_, *view_);
            sources_ = std::make_unique<SourceReports>(h_);
        }
    }

    // The sections run in a fixed order, each starting from the state the previous one left; only
    // a failed start-up ends the tour early.
    int run() {
        if (!start()) {
            return 1;
        }
        tune_and_switch_on();
        audio();
        headphones();
        call();
        offline();
        charger();
        auto_off();
        idle_exit();
        return failures_ == 0 ? 0 : 1;
    }

  private:
    // A property without a string answer prints "(no answer)", and number() gives 0 in the same
    // case, so the narration goes on when the daemon does not reply.
    std::string text(const char *property) {
        return sim::string_value(h_.client().get(property)).value_or("(no answer)");
    }
    unsigned number(const char *property) {
        return sim::uint_value(h_.client().get(property)).value_or(0);
    }
    void set(const char *property, GVariant *value, const std::string &what) {
        // The reply is printed, but a failed Set is not counted as a failure.
        sim::CallReply reply = h_.client().set(property, value);
        say("  client: Set " + std::string(property) + " = " + what + " -> " +
            (reply.ok() ? "ok" : "error \"" + reply.error + "\""));
    }
    /* Prints the daemon's signals that arrive within the deadline, up to count of them. */
    void signals(std::size_t count, std::chrono::milliseconds deadline = 10s) {
        // A shortfall counts as a failure, yet every queued event is still printed, even beyond
        // count, and the queue is then cleared so the next section counts from zero.
        if (!h_.client().wait_for_events(count, deadline)) {
            say("  (expected " + std::to_string(count) + " signals, saw " +
                std::to_string(h_.client().events().size()) + ")");
            ++failures_;
        }
        for (const sim::BusEvent &event : h_.client().events()) {
            say("  daemon: " + event.describe());
        }
        h_.client().clear();
    }
    void step(const std::string &name) {
        // The modulator's requests are flushed before the state line, so each step shows what the
        // modulator received during it.
        if (modulator_log_) {
            modulator_settings();
        }
        say("  state: " + text("state") + ", startable: " + text("startable"));
        if (observer_.after_step) {
            observer_.after_step(name);
        }
    }
    /* The settings the modulator received since the last call, on one line, if any. */
    void modulator_settings() {
        std::string line;
        for (const std::string &setting : modulator_log_->take_radio_requests()) {
            line += (line.empty() ? "" : ", ") + setting;
        }
        if (!line.empty()) {
            say("  modulator: " + line);
        }
    }
    std::string power_level() {
        // With a V4L2 modulator the level is the modulator's V4L2 power control, otherwise the
        // chip's "power_level" attribute.
        return modulator_log_ ? std::to_string(h_.modulator().value(V4L2_CID_TUNE_POWER_LEVEL))
                              : h_.chip().text("power_level");
    }
    bool wait_for_power_level(const std::string &level) {
        // False on timeout; charger() ignores it and prints the level it then sees.
        return sim::wait_until([&] { return power_level() == level; }, 10s);
    }
    std::string tones() {
        std::string values;
        for (const char *tone :
             {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"}) {
            values += std::string(values.empty() ? "" : ", ") + tone + "=" + h_.chip().text(tone);
        }
        return values;
    }
    bool wait_for_tones(const char *first_value) {
        // Only tone_frequency is watched: audio() waits for "0", when the chirp stops, and
        // auto_off() for "1760", when it plays again.
        return sim::wait_until([&] { return h_.chip().text("tone_frequency") == first_value; },
                               10s);
    }

    bool start() {
        say("== Start-up");
        if (mainline_) {
            say("The handset on a current distribution: region europe from kesad.conf, stored "
                "frequency 95000 kHz in the state file, a V4L2 FM modulator on /dev/radio0 "
                "(76-108 MHz). What its sources report:");
            for (const std::string &report :
                 {sources_->jack(), sources_->routing(), sources_->power_supply(),
                  sources_->radio_switches(), sources_->line_power(), sources_->modem_calls()}) {
                say("  " + report);
            }
        } else {
            say(modulator_log_
                    ? "The handset: region code 2 from SystemInfo, stored frequency 95000 kHz, a "
                      "V4L2 FM modulator on /dev/radio0 (76-108 MHz), no headphones, USB idle."
                    : "The handset: region code 2 from SystemInfo, calibrated power 150 (etsi), "
                      "stored frequency 95000 kHz, radio node /dev/radio0, no headphones, USB "
                      "idle.");
        }
        h_.start_daemon();
        // A daemon that does not start serving ends the tour with its stderr printed and status 1.
        if (!h_.wait_until_serving()) {
            say("kesad did not come up:\n" + h_.daemon_stderr());
            return false;
        }
        say("kesad runs (pid " + std::to_string(h_.daemon_process()->pid()) +
            ") and owns \"com.kavri.KESa\"; its object answers at \"/com/kavri/kesa/default\".");
        // Start-up is expected to produce one signal before the band is queried.
        signals(1);
        say("  band " + std::to_string(number("freq_min")) + ".." +
            std::to_string(number("freq_max")) + " kHz in steps of " +
            std::to_string(number("freq_step")) + ", frequency restored to " +
            std::to_string(number("frequency")) + " kHz");
        if (modulator_log_) {
            modulator_settings();
        } else {
            // Without a modulator the chip's raw attribute bytes are shown, NULs included.
            say("  chip: pilot_frequency=" + printable(h_.chip().read("pilot_frequency")) +
                " pilot_enabled=" + printable(h_.chip().read("pilot_enabled")) +
                " rds_pi=" + printable(h_.chip().read("rds_pi")) +
                " region_preemphasis=" + printable(h_.chip().read("region_preemphasis")));
        }
        say("  RDS: station \"" + text("rds_ps") + "\", text \"" + text("rds_text") + "\"");
        step("started");
        return true;
    }

    void tune_and_switch_on() {
        say("== Tuning and switching on");
        set("frequency", g_variant_new_uint32(107900), "107900");
        // The first frequency change is awaited alone; the second change and the switch-on are
        // sent back to back and their two signals counted together below.
        signals(1);
        set("frequency", g_variant_new_uint32(107950), "107950");
        set("state", g_variant_new_string("enabled"), "\"enabled\"");
        signals(2);
        if (modulator_log_) {
            // A modulator has no tone to report, so only its requests are printed.
            modulator_settings();
            say("  a modulator has no signal tone: no chirp");
        } else {
            tuned_and_chirping();
        }
        set("rds_ps", g_variant_new_string("KesaFM"), "\"KesaFM\"");
        set("rds_text", g_variant_new_string("Now playing on kesa"), "\"Now playing on kesa\"");
        signals(2);
        if (modulator_log_) {
            modulator_settings();
        } else {
            say("  chip: rds_ps_name=" + printable(h_.chip().read("rds_ps_name")) +
                " rds_radio_text=" + printable(h_.chip().text("rds_radio_text")));
        }
        step("switched-on");
    }

    void tuned_and_chirping() {
        std::optional<std::uint32_t> tuned = h_.radio().last_frequency();
        say("  radio node received the tuner value " +
            (tuned ? std::to_string(*tuned) : std::string("(none)")) +
            " (1/16 MHz), power_level=" + printable(h_.chip().read("power_level")));
        say("  no audio yet, so the chirp plays: " + tones());
    }

    void audio() {
        say("== Audio");
        if (mainline_) {
            say("Playing through the sound card and routing it to the transmitter ("
                "\"KESA Function\" = On).");
            // Playback starts before the routing element is set On, in both profiles.
            mainline_->audio(true);
            mainline_->mixer(true);
        } else {
            say("Playing into the sink \"sink.hw0\" and routing it to the transmitter ("
                "\"KESA Function\" = On).");
            h_.audio().start_playing();
            h_.sound_card().set_function_item(1);
        }
        // Only the chip path has a chirp to wait for; the wait's result is not checked.
        if (!modulator_log_) {
            wait_for_tones("0");
            say("  the chirp stops: " + tones());
        }
        step("playing");
    }

    void headphones() {
        say("== Headphones");
        if (mainline_) {
            mainline_->headphones(true);
        } else {
            h_.hal().set_jack_types({"headphone"});
            h_.hal().emit_jack_condition("ButtonPressed", "jack_insert");
            say("Headphones plugged in.");
        }
        // Plugging headphones in is expected to bring three signals, and unplugging them within
        // the resume window two.
        signals(3);
        step("headphones-in");
        if (mainline_) {
            say("Within the resume window:");
            mainline_->headphones(false);
        } else {
            h_.hal().set_jack_types({});
            h_.hal().emit_jack_condition("ButtonPressed", "jack_remove");
            say("Headphones unplugged within the resume window.");
        }
        signals(2);
        step("headphones-out");
    }

    void call() {
        say("== A call");
        if (mainline_) {
            mainline_->call(true);
        } else {
            h_.mode_control().emit_call_state("active", "voice");
            say("A call becomes active.");
        }
        signals(2);
        step("call");
        if (mainline_) {
            mainline_->call(false);
        } else {
            h_.mode_control().emit_call_state("none", "voice");
            say("The call ends.");
        }
        signals(2);
        step("call-ended");
    }

    void offline() {
        say("== Offline mode");
        if (mainline_) {
            mainline_->device_mode(true);
        } else {
            h_.mode_control().emit_device_mode("flight");
            say("The device goes offline.");
        }
        signals(2);
        step("offline");
        if (mainline_) {
            mainline_->device_mode(false);
        } else {
            h_.mode_control().emit_device_mode("normal");
        }
        say("Back to normal mode: the transmitter stays off until someone switches it on.");
        // The tour waits up to 10 s for startable "true" before switching on again, since the
        // transmitter stays off after offline mode.
        sim::wait_until([&] { return text("startable") == "true"; }, 10s);
        step("normal");
        set("state", g_variant_new_string("enabled"), "\"enabled\"");
        signals(2);
    }

    void charger() {
        say("== Charger");
        const std::string before = power_level();
        say("  power_level before: " + before);
        if (mainline_) {
            mainline_->charger(true);
        } else {
            h_.battery().emit_charger_connected();
        }
        // The expected charger level is kModulatorChargerLevel with a modulator and "125" on the
        // chip; the level read before is then awaited back, all compared as strings.
        wait_for_power_level(modulator_log_ ? kModulatorChargerLevel : "125");
        say("Charger connected: power_level=" + power_level());
        if (mainline_) {
            mainline_->charger(false);
        } else {
            h_.battery().emit_charger_disconnected();
        }
        wait_for_power_level(before);
        say("Charger disconnected: power_level=" + power_level());
        step("charger");
    }

    void auto_off() {
        say("== Silence");
        // Playback is switched through h_.hands() in every profile here, unlike the earlier
        // sections.
        h_.hands().audio(false);
        if (modulator_log_) {
            say("Playback stops.");
        } else {
            wait_for_tones("1760");
            say("Playback stops: the chirp plays again (" + tones() + ").");
        }
        say("After 50 s of silence (5 s here: the daemon's clock runs ten times faster) the "
            "daemon switches the transmitter off and suspends it.");
        // The deadlines are longer here: 30 s for the auto-off and 20 s for the resume that
        // follows.
        signals(2, 30s);
        step("auto-off");
        h_.hands().audio(true);
        say("Playback starts again within the resume window:");
        signals(2, 20s);
        if (!modulator_log_) {
            say("  tones after the resume: " + tones());
        }
        step("resumed");
    }

    void idle_exit() {
        say("== Idle exit");
        h_.hands().audio(false);
        set("state", g_variant_new_string("disabled"), "\"disabled\"");
        signals(2);
        step("switched-off");
        say("Left alone, the daemon ends itself 60 s (6 s here) after the last call.");
        // status != 0 holds both for a nonzero exit status and for no exit within 30 s, since an
        // empty optional compares unequal to 0.
        std::optional<int> status = h_.wait_for_daemon_exit(30s);
        say(status ? "kesad exited with status " + std::to_string(*status)
                   : std::string("kesad is still running"));
        if (status != 0) {
            ++failures_;
        }
        // Only the mainline profile prints the stored settings after the exit.
        if (mainline_) {
            say("  " + stored_settings(h_));
        }
    }

    /* The modulator's default power, less a tenth of its range. */
    static constexpr const char *kModulatorChargerLevel = "117";

    sim::Handset &h_;
    const Observer &observer_;
    std::unique_ptr<DeviceLog> modulator_log_; // with a V4L2 modulator only
    /* The mainline profile only: its facts are changed, and its sources told, as in the
     * interactive session. */
    std::unique_ptr<DaemonView> view_;
    std::unique_ptr<MainlineControls> mainline_;
    std::unique_ptr<SourceReports> sources_;
    // Counts missed signals and a bad daemon exit; run() turns any of them into status 1.
    int failures_ = 0;
};

} // namespace

// The Tour lives only for this call; the handset and the observer it references must outlive it.
int run_tour(sim::Handset &handset, const Observer &observer) {
    return Tour(handset, observer).run();
}

} // namespace simulate
