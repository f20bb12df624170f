#include "root/daemon.h"

#include "root/chip_choice.h"
#include "root/configuration_file.h"
#include "root/information_request.h"
#include "root/process_setup.h"
#include "root/built_profiles.h"
#include "report/report.h"

namespace kesa {

namespace {

KesaObject *new_transmitter_object() {
    auto *obj = static_cast<KesaObject *>(g_object_new(KESA_TYPE_OBJECT, nullptr));
    if (obj == nullptr) {
        report::fatal(text::kNoObject, text::kOutOfMemory);
    }
    return obj;
}

GMainLoop *new_main_loop() {
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    if (loop == nullptr) {
        report::fatal(text::kNoMainLoop, text::kOutOfMemory);
    }
    return loop;
}

} // namespace

Daemon::Daemon(const Configuration &configuration, const ProfileParts &profile,
               std::unique_ptr<ChipHolder> chip_holder, const ChipWatch &chip_watch)
    : object_(new_transmitter_object()), loop_(new_main_loop()),
      chip_holder_(std::move(chip_holder)),
      region_query_(profile.region_query(configuration, bus_.connection())),
      settings_(profile.settings_store()), transmitter_({*chip_holder_, *settings_}, *this),
      notices_(object_.get(), transmitter_),
      idle_exit_([this] { return transmitter_.idle(); }, [this] { end(Ending::idle); }),
      calls_(transmitter_, notices_, idle_exit_),
      authorization_(profile.set_authorization(bus_.connection(), calls_, idle_exit_)),
      export_(bus_.connection(), object_.get(), calls_),
      monitors_(profile.monitors(configuration, bus_.connection(), transmitter_)),
      chip_watch_(chip_watch ? chip_watch(transmitter_) : nullptr),
      stop_signals_([this] { end(Ending::stop_signal); }) {}

int Daemon::run() {
    if (!monitors_->start()) {
        transmitter_.mark_failed();
    }
    policy_link_.emplace(bus_.bus_proxy(), notices_);
    if (transmitter_.state() == TransmitterState::error) {
        return 1;
    }
    if (TransmitterChip *chip = chip_holder_->chip()) {
        chip->claim();
    }
    if (transmitter_.start_device(region_query_) == Result::failed) {
        return 1;
    }
    if (chip_watch_) {
        chip_watch_->start();
    }
    notices_.send_info();
    if (!transmitter_.on_air()) {
        idle_exit_.arm();
    }
    g_main_loop_run(loop_.get());
    if (ending_ == Ending::idle) {
        hand_over();
        transmitter_.stop();
    } else {
        transmitter_.stop();
        notices_.drop_pending();
        bus_.release_service_name();
    }
    return 0;
}

/* Quits the main loop; what is left to do happens in run(), outside of any callback. */
void Daemon::end(Ending ending) {
    ending_ = ending;
    stop_signals_.stop_watching();
    idle_exit_.cancel();
    g_main_loop_quit(loop_.get());
}

/* Ends the daemon on an idle exit without losing a call: new calls go to the next instance
 * from the release on, and those that came before are answered here. The next instance waits
 * for the chip until this one is gone. */
void Daemon::hand_over() {
    bus_.release_service_name();
    bus_.finish_queued_calls();
    finish_waiting_sets();
    notices_.flush();
    bus_.finish_queued_calls();
}

/* Sets among the last calls may still wait for their authorization: they are answered here
 * too, unless polkit takes longer than a caller waits for a reply by default. */
void Daemon::finish_waiting_sets() {
    constexpr gint64 kLongestWait = 25 * G_USEC_PER_SEC;
    const gint64 deadline = g_get_monotonic_time() + kLongestWait;
    while (authorization_ && authorization_->waiting() && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

void Daemon::error_notice(const char *error_id) {
    kesa_object_emit_error(object_.get(), error_id);
}

void Daemon::state_announcement() {
    notices_.queue_changed_and_info();
}

void Daemon::resume_window_closed() {
    idle_exit_.arm();
}

int run_daemon(int argc, char **argv) {
    if (std::optional<std::string> text = information_request(argc, argv)) {
        return report::answer(text->c_str()) ? 0 : 1;
    }
    try {
        /* Read before the process detaches, so that a fault reaches the terminal. */
        Configuration configuration = load_configuration();
        prepare_process(argc, argv);
        /* The charger level is an option of the mainline profile, which the chip may yet
         * choose when the file names no profile. */
        std::optional<Profile> known = configuration.profile;
        if (!known) {
            known = sole_built_profile();
        }
        ChosenChip chip = choose_chip(configuration.profile == Profile::handset
                                          ? std::nullopt
                                          : configuration.charger_power_level,
                                      known);
        Profile profile = choose_profile(configuration.profile, chip.kind, sole_built_profile());
        /* load_configuration() has refused a configured profile that this build lacks. */
        const ProfileParts *parts = built_profile_parts(profile);
        if (parts == nullptr) {
            report::fatal(text::kProfileMissing, profile_build_option(profile));
        }
        Daemon daemon(configuration, *parts, std::move(chip.holder), chip.watch);
        return daemon.run();
    } catch (const report::FatalError &fatal) {
        return fatal.status;
    }
}

} // namespace kesa
