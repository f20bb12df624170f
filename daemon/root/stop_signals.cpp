#include "root/stop_signals.h"

#include <csignal>
#include <glib-unix.h>

namespace kesa {

StopSignals::StopSignals(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
    sources_[0] = g_unix_signal_add(SIGTERM, on_signal, this);
    sources_[1] = g_unix_signal_add(SIGINT, on_signal, this);
}

void StopSignals::stop_watching() {
    for (guint &source : sources_) {
        if (source != 0) {
            g_source_remove(source);
            source = 0;
        }
    }
}

/* One signal is enough: both watches go, and the callback's own source with them. */
gboolean StopSignals::on_signal(gpointer self) {
    auto *signals = static_cast<StopSignals *>(self);
    signals->stop_watching();
    signals->on_stop_();
    return G_SOURCE_REMOVE;
}

} // namespace kesa
