/*
 * Opens the mixer element, then re-reads its function switch on a repeating timeout, telling the
 * listener only when the routing changes.
 */
#include "monitors/handset/mixer_monitor.h"

namespace kesa {

void MixerMonitor::start() {
    element_.open();
    poll_.arm_repeating(interval_, [this] { poll(); });
}

void MixerMonitor::poll() {
    std::optional<bool> routed = element_.read_function_on();
    if (!routed || *routed == routed_) {
        return;
    }
    routed_ = *routed;
    listener_.mixer_routing_changed(routed_);
}

} // namespace kesa
