#include "base/write_out_schedule.h"

namespace kesa {

WriteOutSchedule::WriteOutSchedule(std::function<void()> write_out,
                                   std::chrono::milliseconds window)
    : write_out_(std::move(write_out)), window_length_(window) {}

WriteOutSchedule::~WriteOutSchedule() {
    flush();
}

void WriteOutSchedule::changed() {
    pending_ = true;
    if (window_.armed()) {
        return; /* rides on the write-out at the window's end (or on the one already queued) */
    }
    /* Idle callbacks wait for every call the loop has ready; the window's timer does not, so
     * it writes out the change if a stream of calls keeps the loop from ever falling idle. */
    soon_.arm_idle([this] { write_now(); });
    window_.arm(window_length_, [this] { window_ended(); });
}

void WriteOutSchedule::flush() {
    soon_.cancel();
    window_.cancel();
    if (pending_) {
        pending_ = false;
        write_out_();
    }
}

/* The window is opened before the write-out starts: every change it carries was made after
 * that, so none waits longer than the window for the next write-out to begin. */
void WriteOutSchedule::write_now() {
    soon_.cancel();
    pending_ = false;
    window_.arm(window_length_, [this] { window_ended(); });
    write_out_();
}

void WriteOutSchedule::window_ended() {
    if (pending_) {
        write_now();
    }
}

} // namespace kesa
