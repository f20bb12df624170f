// Reads the service again now and then while the window has the focus. The service announces
// a change of a blocking condition (headphones, a USB cable, a call, offline mode) only when it
// switches the transmitter because of it, so a window that is looked at asks itself whether
// switching on has become possible or impossible. It never starts a stopped service, and it
// stops asking when the window loses the focus, so that an idle service may still end itself.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace kesapanel {

class FocusRefresh {
  public:
    // Calls `refresh` when `window` gains the focus and every `interval` while it keeps it.
    FocusRefresh(GtkWindow *window, std::chrono::milliseconds interval,
                 std::function<void()> refresh);
    ~FocusRefresh();
    FocusRefresh(const FocusRefresh &) = delete;
    FocusRefresh &operator=(const FocusRefresh &) = delete;

  private:
    static void on_active_changed(GtkWindow *window, GParamSpec *, FocusRefresh *self);
    static gboolean on_tick(gpointer data);
    void stop_ticking();

    GtkWindow *window_;
    std::chrono::milliseconds interval_;
    std::function<void()> refresh_;
    gulong handler_ = 0;
    guint tick_ = 0;
};

} // namespace kesapanel
