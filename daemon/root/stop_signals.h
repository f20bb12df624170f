/* SIGTERM and SIGINT, watched from the main loop for as long as the watch lives. When the
 * watch goes, the default action is back: a later signal ends the process at once. */
#ifndef KESA_STOP_SIGNALS_H
#define KESA_STOP_SIGNALS_H

#include <glib.h>

#include <functional>

namespace kesa {

class StopSignals {
  public:
    explicit StopSignals(std::function<void()> on_stop);
    ~StopSignals() { stop_watching(); }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    void stop_watching();

  private:
    static gboolean on_signal(gpointer self);

    std::function<void()> on_stop_;
    guint sources_[2] = {0, 0};
};

} // namespace kesa

#endif
