/*
 * Runs one interactive session against a simulated handset: it brings up the handset, starts
 * kesad, prints the bus addresses and tool commands for outside clients, then reads command lines
 * one at a time inside a GLib main loop. Each line is parsed into a verb that drives the profile's
 * Controls, restarts the daemon, runs kesactl, shows status or saves a screenshot, and the
 * Narrator then tells what the daemon did. Daemon signals and its arrival or departure on the bus
 * schedule an idle callback that tells that news between commands; during a command (busy_) the
 * news is deferred and told afterwards. SIGINT, SIGTERM and SIGHUP only set a quit flag, and the
 * loop ends when no command is running. The exit status is 1 when startup failed or any line was
 * refused.
 */
#include "interactive_session.h"

#include <glib-unix.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "base/gconf_store.h"
#include "base/wait_until.h"
#include "daemon_view.h"
#include "device_log.h"
#include "handset.h"
#include "handset_controls.h"
#include "kesa_names.h"
#include "line_source.h"
#include "mainline_controls.h"
#include "narrator.h"
#include "session_commands.h"
#include "sink_events.h"
#include "status_menu.h"
#include "stored_settings.h"

namespace simulate {

namespace {

using namespace std::chrono_literals;

// The same stored frequency is seeded for both profiles: as a GConf integer for the handset
// profile, and into the daemon's state file by run() for mainline.
constexpr int kStoredFrequency = 95000;

// An id handed out by GLib or GDBus that is given back when the holder goes.
class HeldId {
  public:
    // Holds the id and the function that gives it back; release runs once, from the destructor.
    HeldId(guint id, std::function<void(guint)> release) : id_(id), release_(std::move(release)) {}
    ~HeldId() { release_(id_); }
    // Copying is deleted so that no two holders release the same id.
    HeldId(const HeldId &) = delete;
    HeldId &operator=(const HeldId &) = delete;

  private:
    guint id_;
    std::function<void(guint)> release_;
};

// Wraps the word in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s' and survives a paste into a shell.
std::string shell_quoted(const std::string &word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// SIGINT (Ctrl-C), SIGTERM and SIGHUP, caught from the start so that an interrupted session
// still shuts everything down.
class QuitRequest {
  public:
    // Each GLib signal source sits in a HeldId, so all three are removed with g_source_remove when
    // the QuitRequest goes.
    QuitRequest()
        : interrupt_(g_unix_signal_add(SIGINT, on_signal, this), remove_source),
          terminate_(g_unix_signal_add(SIGTERM, on_signal, this), remove_source),
          hangup_(g_unix_signal_add(SIGHUP, on_signal, this), remove_source) {}

    bool requested() const { return requested_; }
    // Sets the flag only; the session sees it at its next read_next_line and quits the loop there.
    void request() { requested_ = true; }
    // Called when a signal arrives from now on (empty: nothing).
    void on_request(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    static void remove_source(guint id) { g_source_remove(id); }
    // Sets the flag before calling the listener, so that a listener which declines to quit (during
    // a command) still leaves the request to be seen later; returning G_SOURCE_CONTINUE keeps the
    // source for further signals.
    static gboolean on_signal(gpointer data) {
        auto *self = static_cast<QuitRequest *>(data);
        self->requested_ = true;
        if (self->listener_) {
            self->listener_();
        }
        return G_SOURCE_CONTINUE;
    }

    HeldId interrupt_;
    HeldId terminate_;
    HeldId hangup_;
    bool requested_ = false;
    std::function<void()> listener_;
};

// Activatable lets the bus start the daemon for a client's call. With a speedup of 4, time_speedup
// becomes "+0 x4"; at 1 or below none is set.
sim::HandsetOptions handset_options(const SessionOptions &options) {
    sim::HandsetOptions handset;
    handset.activatable = true;
    handset.chip = options.chip;
    /* The mainline daemon's stored frequency is seeded in its state file (see run()), and the
     * release may have no GConf at all. */
    if (options.profile == sim::Profile::mainline) {
        use_mainline_profile(handset);
        handset.modulator = sim::ModulatorOptions::shaped(options.modulator);
    } else {
        handset.gconf_ints[sim::GConfStore::kFrequencyKey] = kStoredFrequency;
    }
    if (options.speedup > 1) {
        handset.time_speedup = "+0 x" + std::to_string(options.speedup);
    }
    return handset;
}

/* The mainline daemon hears audio from the kernel, and its handset runs no audio server. */
std::unique_ptr<SinkEvents> sink_events_for(sim::Handset &handset) {
    // Null for mainline; controls_for dereferences the pointer only in the handset branch, where
    // this never returns null.
    if (handset.options().profile == sim::Profile::mainline) {
        return nullptr;
    }
    return std::make_unique<SinkEvents>(handset.audio().server_address());
}

// Mainline gets MainlineControls, which needs no device log or sink events; the handset profile
// gets HandsetControls with both.
std::unique_ptr<Controls> controls_for(sim::Handset &handset, DeviceLog &devices,
                                       SinkEvents *sink_events, DaemonView &view) {
    if (handset.options().profile == sim::Profile::mainline) {
        return std::make_unique<MainlineControls>(handset, view);
    }
    return std::make_unique<HandsetControls>(handset, devices, *sink_events, view);
}

class InteractiveSession {
  public:
    // Members are built in declaration order, handset_ first, then the DeviceLog, so capture of
    // chip writes starts before run() starts the daemon.
    InteractiveSession(const SessionOptions &options, QuitRequest &quit)
        : options_(options), quit_(quit), handset_(handset_options(options)), devices_(handset_),
          sink_events_(sink_events_for(handset_)), view_(handset_),
          narrator_(handset_, devices_, view_),
          controls_(controls_for(handset_, devices_, sink_events_.get(), view_)),
          input_(options.script) {}

    int run() {
        // A signal may already have arrived while the handset was being built; nothing else has
        // started then.
        if (quit_.requested()) {
            say("Interrupted.");
            return 1;
        }
        if (options_.profile == sim::Profile::mainline) {
            // Seeded before the daemon starts, so that it reads the stored frequency at startup.
            seed_state_file(handset_, kStoredFrequency);
        }
        if (!start_daemon("== kesad starts")) {
            return 1;
        }
        // May be null in a build without the status menu; every later use checks screen_.
        screen_ = show_status_menu(handset_, options_.screenshot_dir);
        narrator_.set_screen(screen_.get());
        narrator_.tell_effects();
        tell_exports();
        watch_daemon();
        // During a command the listener does nothing; the flag set by on_signal ends the loop at
        // the next read_next_line.
        quit_.on_request([this] {
            if (!busy_) {
                g_main_loop_quit(loop_.get());
            }
        });
        // Queues the first read; each line's handler queues the next, so reading continues for as
        // long as the loop runs.
        read_next_line();
        g_main_loop_run(loop_.get());
        // The listener captures this, so it is dropped once the loop has stopped.
        quit_.on_request({});
        // Unsubscribing and removing a pending idle keep on_daemon_news and on_news_idle from
        // running with this session after it is gone.
        subscriptions_.clear();
        if (news_idle_ != 0) {
            g_source_remove(news_idle_);
        }
        say(screen_ ? "== Shutting down: the status menu, kesad and the simulated handset."
                    : "== Shutting down: kesad and the simulated handset.");
        return refused_lines_ > 0 ? 1 : 0;
    }

  private:
    // Waits both for the daemon to serve and for its first info signal; on either failure the
    // daemon's stderr is shown. The new owner is recorded as announced so tell_news does not
    // report this start as a bus activation.
    bool start_daemon(const std::string &heading) {
        say(heading);
        handset_.start_daemon();
        if (!handset_.wait_until_serving() || !narrator_.wait_for_info()) {
            say("kesad did not come up:\n" + handset_.daemon_stderr());
            return false;
        }
        announced_owner_ = view_.owner();
        narrator_.tell_properties();
        return true;
    }

    void tell_exports() {
        const std::string system_bus = handset_.system_bus().address();
        say("== The simulated handset is ready. Its buses, for kesactl and any other client:");
        // Only the DBUS_ variables of the client environment are printed, each shell-quoted so the
        // lines can be pasted as they are.
        for (const auto &[name, value] : handset_.client_environment()) {
            if (name.starts_with("DBUS_")) {
                say("  export " + name + "=" + shell_quoted(value));
            }
        }
        say("  for example: " KESACTL_PATH " --address " + shell_quoted(system_bus) + " on");
        tell_device_tools();
        say("Type help for the commands; the end of the input or Ctrl-C ends the session.");
    }

    /* Standard tools reach the emulated devices under umockdev's preload, with the testbed
     * (and the ALSA configuration that names only the card's hw control) the daemon uses. */
    void tell_device_tools() {
        // at() throws when the daemon environment lacks either variable.
        const sim::Environment daemon = handset_.daemon_environment();
        const std::string testbed = "UMOCKDEV_DIR=" + shell_quoted(daemon.at("UMOCKDEV_DIR"));
        say("== Its emulated devices, for standard tools:");
        if (handset_.options().chip == sim::Chip::v4l2) {
            say("  " + testbed + " umockdev-wrapper v4l2-ctl -d " + handset_.modulator().devnode() +
                " --all");
        }
        say("  " + testbed + " ALSA_CONFIG_PATH=" + shell_quoted(daemon.at("ALSA_CONFIG_PATH")) +
            " umockdev-wrapper amixer -D hw:0 contents");
    }

    /* Anything the daemon sends, and its coming and going on the bus, is told as it happens
     * while the session waits for a command. */
    void watch_daemon() {
        // Three signals of the service plus NameOwnerChanged, filtered on the service name as its
        // first argument, all lead to on_daemon_news; each subscription is a HeldId that
        // unsubscribes when subscriptions_ is cleared.
        GDBusConnection *connection = handset_.client().connection();
        auto unsubscribe = [connection](guint id) {
            g_dbus_connection_signal_unsubscribe(connection, id);
        };
        for (const auto &[interface, member] : {std::pair{KESA_DEVICE_INTERFACE, "Changed"},
                                                std::pair{KESA_DEVICE_INTERFACE, "Error"},
                                                std::pair{KESA_POLICY_INTERFACE, "info"}}) {
            subscriptions_.push_back(std::make_unique<HeldId>(
                g_dbus_connection_signal_subscribe(connection, KESA_SERVICE_NAME, interface, member,
                                                   nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                   on_daemon_news, this, nullptr),
                unsubscribe));
        }
        subscriptions_.push_back(std::make_unique<HeldId>(
            g_dbus_connection_signal_subscribe(
                connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                "/org/freedesktop/DBus", KESA_SERVICE_NAME, G_DBUS_SIGNAL_FLAGS_NONE,
                on_daemon_news, this, nullptr),
            unsubscribe));
    }

    // The signal's contents are ignored: the narrator reads the events itself, and this only
    // schedules their telling.
    static void on_daemon_news(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                               const gchar *, GVariant *, gpointer data) {
        static_cast<InteractiveSession *>(data)->schedule_news();
    }

    // At most one idle source is pending, so a burst of signals leads to one tell_news.
    void schedule_news() {
        if (news_idle_ == 0) {
            news_idle_ = g_idle_add(on_news_idle, this);
        }
    }

    /* News that arrives during a command is part of its narration; whatever that left untold
     * (the daemon leaving the bus meanwhile) is told after it. */
    static gboolean on_news_idle(gpointer data) {
        auto *self = static_cast<InteractiveSession *>(data);
        self->news_idle_ = 0;
        // During a command the news is left for that command's narration; on_line reschedules
        // after it for whatever remains.
        if (self->busy_) {
            self->news_deferred_ = true;
        } else {
            self->tell_news();
        }
        return G_SOURCE_REMOVE;
    }

    /* What happened while nobody typed: another client's call, a timer of the daemon, the
     * daemon ending itself or being started by the bus. */
    void tell_news() {
        // Returns quietly when the owner is the one already told and the client has no events, as
        // when a command's narration already used up the news.
        const std::string owner = view_.owner();
        if (owner == announced_owner_ && handset_.client().events().empty()) {
            return;
        }
        // Marks the session busy, so signals during this narration are deferred and Ctrl-C does
        // not quit the loop halfway through.
        busy_ = true;
        // Ends the pending prompt line before the news is printed.
        if (input_.from_terminal()) {
            std::cout << std::endl;
        }
        say("== kesad, on its own or for another client:");
        if (owner != announced_owner_) {
            tell_owner_change(owner);
        }
        narrator_.tell_effects();
        busy_ = false;
        prompt();
    }

    // An empty owner means the daemon left the bus; a new one means the bus started it, and the
    // wait for its info signal lets tell_effects include that signal.
    void tell_owner_change(const std::string &owner) {
        if (owner.empty()) {
            say("  kesad has left the bus" + exit_reason() + ".");
        } else {
            say("  kesad was started by the bus for a client's call (bus activation).");
            narrator_.wait_for_info();
        }
        announced_owner_ = owner;
    }

    // Waits up to 2 s for the exit; an empty result (no process, no exit in time) gives an empty
    // reason.
    std::string exit_reason() {
        sim::Process *daemon = handset_.daemon_process();
        if (daemon == nullptr) {
            return "";
        }
        std::optional<int> status = daemon->wait_for_exit(2s);
        // Comparing the optional with 0 is true only when it holds the status 0.
        if (status == 0) {
            return ": it ended itself, 60 s after the last call while off; the next call "
                   "starts it again";
        }
        return status ? " with exit status " + std::to_string(*status) : "";
    }

    void prompt() {
        // A script or non-terminal input gets no prompt, so transcripts stay free of it.
        if (input_.from_terminal() && !options_.script) {
            std::cout << "kesa> " << std::flush;
        }
    }

    // Checked before each read, so a quit command or a signal during the last command ends the
    // loop here.
    void read_next_line() {
        if (quit_.requested()) {
            g_main_loop_quit(loop_.get());
            return;
        }
        prompt();
        input_.read_next([this](std::optional<std::string> line) { on_line(line); });
    }

    void on_line(const std::optional<std::string> &line) {
        // No line means the end of the input, which ends the session.
        if (!line) {
            if (input_.from_terminal()) {
                std::cout << std::endl;
            }
            g_main_loop_quit(loop_.get());
            return;
        }
        // Counts every line, blank ones too, so script error messages name the right line.
        ++line_number_;
        busy_ = true;
        run_line(*line);
        busy_ = false;
        // Cleared before rescheduling, so the idle callback, which runs with busy_ false, tells
        // the news.
        if (news_deferred_) {
            news_deferred_ = false;
            schedule_news();
        }
        read_next_line();
    }

    void run_line(const std::string &line) {
        // Without a terminal nothing echoes the input, so each non-blank line is repeated to keep
        // the transcript readable.
        if (!input_.from_terminal() && line.find_first_not_of(" \t\r") != std::string::npos) {
            say("> " + line);
        }
        std::variant<SessionCommand, CommandError> parsed =
            parse_session_command(line, options_.profile);
        if (const CommandError *error = std::get_if<CommandError>(&parsed)) {
            std::cerr << "kesa-simulate: "
                      << (options_.script ? "line " + std::to_string(line_number_) + ": " : "")
                      << error->message << std::endl;
            // Counted so that run() returns 1 once any line was refused.
            ++refused_lines_;
            return;
        }
        run(std::get<SessionCommand>(parsed));
    }

    // Verbs that end in break get the narrator's effects after them; the others return because
    // they narrate themselves or change nothing the daemon sees now.
    void run(const SessionCommand &command) {
        const std::string &argument = command.argument;
        switch (command.verb) {
        case Verb::headphones:
            controls_->headphones(argument == "in");
            break;
        case Verb::usb:
            controls_->usb(argument);
            break;
        case Verb::mode:
            controls_->device_mode(argument == "offline");
            break;
        case Verb::call:
            controls_->call(argument == "active");
            break;
        case Verb::charger:
            controls_->charger(argument == "on");
            break;
        case Verb::play:
        case Verb::stop:
            controls_->audio(command.verb == Verb::play);
            break;
        case Verb::mixer:
            controls_->mixer(argument == "on");
            break;
        case Verb::region:
            controls_->region(std::stoi(argument));
            // The daemon reads the region only when it starts, so there are no effects to tell
            // until a restart.
            return;
        case Verb::restart:
            restart();
            return;
        case Verb::status:
            status();
            return;
        case Verb::screenshot:
            if (!screenshot(argument)) {
                ++refused_lines_;
            }
            return;
        case Verb::kesactl:
            if (!run_kesactl(argument)) {
                ++refused_lines_;
                // An unreadable argument line is refused and nothing is narrated.
                return;
            }
            break;
        case Verb::authorization:
            controls_->authorization(argument == "allow");
            return;
        case Verb::modulator:
            controls_->modulator(argument == "in");
            break;
        case Verb::help:
            std::cout << session_help(options_.profile) << std::flush;
            return;
        case Verb::quit:
            quit_.request();
            return;
        case Verb::nothing:
            return;
        }
        narrator_.tell_effects();
    }

    /* Runs the client against the handset's system bus and shows what it printed. A change it
     * makes is announced after its reply: "Changed", and "info" too for on and off. */
    bool run_kesactl(const std::string &command_line) {
        std::vector<std::string> words;
        if (!shell_words(command_line, words)) {
            std::cerr << "kesa-simulate: cannot read the kesactl arguments: " << command_line
                      << std::endl;
            return false;
        }
        // The client is pointed at the handset's system bus, and the user's words follow the
        // address option.
        std::vector<std::string> argv = {KESACTL_PATH, "--address",
                                         handset_.system_bus().address()};
        argv.insert(argv.end(), words.begin(), words.end());
        sim::Process client(
            {argv, sim::server_environment(), handset_.folder(), "kesactl", handset_.folder()});
        // Waits up to 60 s; an empty status is shown as "(still running)".
        const std::optional<int> status = client.wait_for_exit(60s);
        /* Its error lines carry their own "kesactl: ". */
        for (const auto &[output, prefix] : {std::pair{client.stdout_text(), "  kesactl: "},
                                             std::pair{client.stderr_text(), "  "}}) {
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);) {
                say(prefix + line);
            }
        }
        say("  kesactl exit status: " + (status ? std::to_string(*status) : "(still running)"));
        // words is never empty here, since shell_words fails on no words. Only a successful
        // property change waits for "Changed", and on and off also for "info", so the tell_effects
        // that follows includes them.
        if (status == 0 && is_property_change(words.front())) {
            narrator_.wait_for_signal("Changed");
            if (words.front() == "on" || words.front() == "off") {
                narrator_.wait_for_signal("info");
            }
        }
        return true;
    }

    static bool is_property_change(const std::string &command) {
        for (const char *change : {"on", "off", "freq", "ps", "text"}) {
            if (command == change) {
                return true;
            }
        }
        return false;
    }

    // g_shell_parse_argv applies shell quoting rules; the strv is owned by StrvOwner and freed
    // when the function returns. False on a parse error and also when the text holds no words.
    static bool shell_words(const std::string &text, std::vector<std::string> &words) {
        gchar **raw = nullptr;
        if (!g_shell_parse_argv(text.c_str(), nullptr, &raw, nullptr)) {
            return false;
        }
        const kesa::StrvOwner owned(raw);
        for (gchar **word = raw; *word != nullptr; ++word) {
            words.emplace_back(*word);
        }
        return !words.empty();
    }

    void restart() {
        say("kesad is stopped (SIGTERM) and started again, as after a reboot of the handset.");
        // A daemon that already ended itself is not stopped; otherwise the wait of up to 10 s for
        // it to leave the bus comes before its exit effects are told.
        if (!view_.owner().empty()) {
            handset_.stop_daemon();
            sim::wait_until([&] { return view_.owner().empty(); }, 10s);
            narrator_.tell_effects();
        }
        if (!start_daemon("  kesad starts again:")) {
            // A daemon that does not come back ends the session at the next read.
            quit_.request();
            return;
        }
        say("  " + stored_settings(handset_) +
            "; the daemon starts switched off and tuned to the stored frequency");
        narrator_.tell_effects(0ms);
    }

    void status() {
        if (view_.owner().empty()) {
            say("  kesad is not running: it ended itself; the next call starts it again.");
        } else {
            narrator_.tell_properties();
        }
        // A V4L2 chip has only the modulator's settings; the handset chip shows its last attribute
        // writes and the radio node's last settings.
        if (handset_.options().chip == sim::Chip::v4l2) {
            say("  modulator: " + devices_.last_radio_settings());
        } else {
            tell_chip_status();
        }
        say("  handset: " + controls_->describe());
        if (screen_) {
            say("  status menu: " + screen_->item());
        }
    }

    void tell_chip_status() {
        // Joins the "name=value" pairs with single spaces, such as "power_level=150".
        say("  chip, last writes: " + [&] {
            std::string values;
            for (const std::string &value : devices_.last_chip_values()) {
                values += (values.empty() ? "" : " ") + value;
            }
            return values;
        }());
        say("  radio: " + devices_.last_radio_settings());
    }

    /* False when there is no status menu to take a picture of. */
    bool screenshot(const std::string &argument) {
        if (!screen_) {
            std::cerr << "kesa-simulate: "
                      << (options_.script ? "line " + std::to_string(line_number_) + ": " : "")
                      << "no status menu to take a picture of (it comes with the handset "
                         "component, which this build leaves out)"
                      << std::endl;
            return false;
        }
        // Without an argument pictures go to the screenshot folder as session-1.png, session-2.png
        // and so on; an argument is made absolute against the current directory.
        const std::filesystem::path picture =
            argument.empty()
                ? options_.screenshot_dir / ("session-" + std::to_string(++screenshots_) + ".png")
                : std::filesystem::absolute(argument);
        std::filesystem::create_directories(picture.parent_path());
        if (screen_->save(picture)) {
            say("  status menu saved to " + picture.string());
        } else {
            std::cerr << "kesa-simulate: the status menu could not be saved to " << picture
                      << std::endl;
        }
        return true;
    }

    SessionOptions options_;
    QuitRequest &quit_;
    sim::Handset handset_;
    DeviceLog devices_;
    std::unique_ptr<SinkEvents> sink_events_; // handset profile only
    DaemonView view_;
    Narrator narrator_;
    std::unique_ptr<Controls> controls_;
    LineSource input_;
    std::unique_ptr<StatusMenu> screen_; // none in a build without the status menu
    // The daemon signal subscriptions, released before shutdown is announced.
    std::vector<std::unique_ptr<HeldId>> subscriptions_;
    // The session's own loop, freed with g_main_loop_unref when the session goes.
    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop_{g_main_loop_new(nullptr, FALSE),
                                                                   g_main_loop_unref};
    // The bus owner of the service as last told; an empty string means no daemon, and a difference
    // makes tell_news report the change.
    std::string announced_owner_;
    // True while a command or a news narration runs; deferred news and the quit listener depend on
    // it.
    bool busy_ = false;
    // The pending idle source's id, 0 when none is pending.
    guint news_idle_ = 0;
    // Set when news came during a command; on_line then schedules it again.
    bool news_deferred_ = false;
    int line_number_ = 0;
    int refused_lines_ = 0;
    int screenshots_ = 0;
};

} // namespace

// The QuitRequest is created before the session, so a signal during the handset's bring-up is
// already caught and run() sees it first.
int run_interactive_session(const SessionOptions &options) {
    say(options.profile == sim::Profile::mainline
            ? "Bringing up the simulated handset on a current distribution: buses, the V4L2 "
              "modulator, the sound card, the USB power supply, the radio switches, UPower, "
              "ModemManager, polkit, the kernel's sound folder (/proc/asound)."
            : "Bringing up the simulated handset: buses, GConf, the chip and radio node, the "
              "platform services, the audio server.");
    QuitRequest quit;
    InteractiveSession session(options, quit);
    return session.run();
}

} // namespace simulate
