/*
 * Notices wait in a FIFO queue until a single idle callback sends them in order, so notices raised
 * while a call is being answered go out after its reply. flush can also run them at once, and
 * drop_pending discards them.
 */
#include "bus/notices.h"

namespace kesa {

void Notices::queue_changed() {
    queue(Notice::changed);
}

void Notices::queue_changed_and_info() {
    queue(Notice::changed);
    queue(Notice::info);
}

void Notices::queue(Notice notice) {
    queue_.push_back(notice);
    // Only the first notice after a flush arms the idle. Later ones join the same pending flush,
    // so a burst of notices costs one main-loop callback.
    if (!flush_.armed()) {
        flush_.arm_idle([this] { flush(); });
    }
}

void Notices::flush() {
    // The idle is cancelled first, so a direct call to flush leaves no idle behind to run flush
    // again on an empty queue.
    flush_.cancel();
    while (!queue_.empty()) {
        Notice notice = queue_.front();
        queue_.pop_front();
        if (notice == Notice::changed) {
            kesa_object_emit_changed(object_);
        } else {
            send_info();
        }
    }
}

void Notices::send_info() {
    const char *const components[] = {"kesa", nullptr};
    kesa_object_emit_info(object_, "connected", transmitter_.on_air() ? "1" : "0", components);
}

void Notices::drop_pending() {
    flush_.cancel();
    queue_.clear();
}

} // namespace kesa
