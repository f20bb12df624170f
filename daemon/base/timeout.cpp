#include "base/timeout.h"

namespace kesa {

Timeout::~Timeout() {
    cancel();
}

void Timeout::arm(std::chrono::milliseconds delay, std::function<void()> fire) {
    cancel();
    attach(g_timeout_add(static_cast<guint>(delay.count()), dispatch, this), std::move(fire),
           false);
}

void Timeout::arm_seconds(std::chrono::seconds delay, std::function<void()> fire) {
    cancel();
    attach(g_timeout_add_seconds(static_cast<guint>(delay.count()), dispatch, this),
           std::move(fire), false);
}

void Timeout::arm_idle(std::function<void()> fire) {
    cancel();
    attach(g_idle_add(dispatch, this), std::move(fire), false);
}

void Timeout::arm_repeating(std::chrono::milliseconds interval, std::function<void()> fire) {
    cancel();
    attach(g_timeout_add(static_cast<guint>(interval.count()), dispatch, this), std::move(fire),
           true);
}

void Timeout::attach(guint source_id, std::function<void()> fire, bool repeating) {
    source_id_ = source_id;
    repeating_ = repeating;
    fire_ = std::move(fire);
}

void Timeout::cancel() {
    if (source_id_ != 0) {
        g_source_remove(source_id_);
        source_id_ = 0;
    }
}

gboolean Timeout::dispatch(gpointer data) {
    auto *self = static_cast<Timeout *>(data);
    if (!self->repeating_) {
        /* Disarmed before the call, so that the callback may arm it again. The callback is
         * moved out first: re-arming replaces fire_ while it runs. */
        self->source_id_ = 0;
        std::function<void()> fire = std::move(self->fire_);
        fire();
        return G_SOURCE_REMOVE;
    }
    guint running = self->source_id_;
    self->fire_();
    /* A callback that cancelled or re-armed its own timer has already removed this source. */
    return self->source_id_ == running ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace kesa
