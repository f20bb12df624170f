/* Polls the sound card's function element and tells the listener when the routing to the
 * transmitter changes. The card gives no notice of its own, so it is read every second. */
#ifndef KESA_MIXER_MONITOR_H
#define KESA_MIXER_MONITOR_H

#include <chrono>

#include "drivers/mixer_element.h"
#include "monitors/platform_listener.h"
#include "base/timeout.h"

namespace kesa {

inline constexpr std::chrono::milliseconds kMixerPollInterval{1000};

class MixerMonitor {
  public:
    explicit MixerMonitor(PlatformListener &listener,
                          std::chrono::milliseconds interval = kMixerPollInterval)
        : listener_(listener), interval_(interval) {}

    /* Opens the mixer (a failing set-up ends the start-up) and starts the poll. */
    void start();

    /* One reading: tells the listener when the routing differs from the last one seen. A
     * failed read keeps the last value and tells nothing. */
    void poll();

    bool polling() const { return poll_.armed(); }
    bool has_element() const { return element_.has_element(); }

  private:
    PlatformListener &listener_;
    std::chrono::milliseconds interval_;
    MixerElement element_;
    Timeout poll_;
    bool routed_ = false;
};

} // namespace kesa

#endif
