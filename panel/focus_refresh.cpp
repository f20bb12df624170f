/*
 * Ties refreshing to the window's is-active property: gaining focus calls refresh at once and
 * starts a GLib timeout that repeats it, and losing focus removes that timeout. tick_ is zero
 * exactly when no timeout is running.
 */
#include "focus_refresh.h"

namespace kesapanel {

FocusRefresh::FocusRefresh(GtkWindow *window, std::chrono::milliseconds interval,
                           std::function<void()> refresh)
    : window_(window), interval_(interval), refresh_(std::move(refresh)) {
    handler_ = g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
}

FocusRefresh::~FocusRefresh() {
    stop_ticking();
    /* The window may already have dropped its handlers while it is being disposed. */
    if (handler_ != 0 && g_signal_handler_is_connected(window_, handler_)) {
        g_signal_handler_disconnect(window_, handler_);
    }
}

void FocusRefresh::on_active_changed(GtkWindow *window, GParamSpec *, FocusRefresh *self) {
    if (!gtk_window_is_active(window)) {
        self->stop_ticking();
        return;
    }
    self->refresh_();
    // A second activation while the timer runs adds no further source, so there is at most one
    // refresh per interval.
    if (self->tick_ == 0) {
        self->tick_ = g_timeout_add(static_cast<guint>(self->interval_.count()), on_tick, self);
    }
}

gboolean FocusRefresh::on_tick(gpointer data) {
    static_cast<FocusRefresh *>(data)->refresh_();
    return G_SOURCE_CONTINUE;
}

void FocusRefresh::stop_ticking() {
    if (tick_ != 0) {
        g_source_remove(tick_);
        tick_ = 0;
    }
}

} // namespace kesapanel
