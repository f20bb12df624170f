/*
 * Counts calls in progress so the countdown runs only between calls; when the last call ends, it
 * re-arms only if the transmitter is idle.
 */
#include "root/idle_exit.h"

namespace kesa {

void IdleExit::arm() {
    if (calls_in_progress_ == 0) {
        countdown_.arm(delay_, [this] { expire_(); });
    }
}

void IdleExit::call_started() {
    ++calls_in_progress_;
    cancel();
}

void IdleExit::call_finished() {
    if (calls_in_progress_ > 0) {
        --calls_in_progress_;
    }
    if (idle_()) {
        arm();
    }
}

} // namespace kesa
