#include "root/daemon.h"

#include "root/process_setup.h"
#include "report/report.h"
#include "drivers/system_info.h"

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

Daemon::Daemon()
    : object_(new_transmitter_object()), loop_(new_main_loop()),
      transmitter_({chip_, radio_, settings_}, *this), notices_(object_.get(), transmitter_),
      idle_exit_([this] { return transmitter_.idle(); }, [this] { g_main_loop_quit(loop_.get()); }),
      calls_(transmitter_, notices_, idle_exit_), export_(bus_.connection(), object_.get(), calls_),
      conditions_(bus_.connection(), transmitter_), mixer_(transmitter_), audio_(transmitter_) {}

int Daemon::run() {
    if (!conditions_.start()) {
        transmitter_.mark_failed();
    }
    mixer_.start();
    audio_.start();
    policy_link_.emplace(bus_.bus_proxy(), notices_);
    if (transmitter_.state() == TransmitterState::error) {
        return 1;
    }
    DBusGConnection *connection = bus_.connection();
    if (transmitter_.start_device([connection] { return query_region_code(connection); }) ==
        Result::failed) {
        return 1;
    }
    notices_.send_info();
    if (!transmitter_.on_air()) {
        idle_exit_.arm();
    }
    g_main_loop_run(loop_.get());
    return 0;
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
    try {
        prepare_process(argc, argv);
        Daemon daemon;
        return daemon.run();
    } catch (const report::FatalError &fatal) {
        return fatal.status;
    }
}

} // namespace kesa
