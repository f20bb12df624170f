/* Automatic switch-off with a later automatic switch-on: the suspension, the resume window and
 * the resume. */
#include "policy/transmitter.h"

namespace kesa {

/* Switches off, announces, and opens the resume window. error_id, when given, is sent before
 * anything is switched. */
void Transmitter::suspend(const char *error_id) {
    if (error_id != nullptr) {
        events_.error_notice(error_id);
    }
    set_enabled(false);
    events_.state_announcement();
    suspended_ = true;
    if (!resume_window_.armed()) {
        open_resume_window();
    }
}

/* Closes the resume window, switches on (refused while a blocking condition holds) and
 * announces. */
void Transmitter::resume() {
    resume_window_.cancel();
    suspended_ = false;
    set_enabled(true);
    events_.state_announcement();
}

/* A cleared condition brings a suspended transmitter back when no other suspending condition
 * holds. */
void Transmitter::resume_if_nothing_suspends() {
    if (suspended_ && !suspension_holds(conditions_)) {
        resume();
    }
}

void Transmitter::open_resume_window() {
    auto ended = [this] { resume_window_ended(); };
    std::chrono::milliseconds window = timings_.resume_window;
    if (window % std::chrono::seconds(1) == std::chrono::milliseconds::zero()) {
        resume_window_.arm_seconds(std::chrono::duration_cast<std::chrono::seconds>(window), ended);
    } else {
        resume_window_.arm(window, ended);
    }
}

void Transmitter::resume_window_ended() {
    suspended_ = false;
    if (!on_air()) {
        events_.resume_window_closed();
    }
}

} // namespace kesa
