/* The daemon ends itself after a minute without calls while the transmitter is idle (off, and
 * not waiting to come back by itself); the bus starts it again on the next call. */
#ifndef KESA_IDLE_EXIT_H
#define KESA_IDLE_EXIT_H

#include <chrono>
#include <functional>

#include "bus/call_activity.h"
#include "base/timeout.h"

namespace kesa {

inline constexpr std::chrono::milliseconds kIdleExitDelay{60000};

class IdleExit final : public CallActivity {
  public:
    /* idle: whether the transmitter is idle now; expire: ends the daemon. */
    IdleExit(std::function<bool()> idle, std::function<void()> expire,
             std::chrono::milliseconds delay = kIdleExitDelay)
        : idle_(std::move(idle)), expire_(std::move(expire)), delay_(delay) {}

    /* (Re)starts the countdown, unless a call is in progress. */
    void arm();
    void cancel() { countdown_.cancel(); }
    bool armed() const { return countdown_.armed(); }

    /* No countdown while a call runs (calls may overlap: a Set waits for its authorization
     * while others are answered); after the last one a fresh one if the transmitter is idle. */
    void call_started() override;
    void call_finished() override;

  private:
    std::function<bool()> idle_;
    std::function<void()> expire_;
    std::chrono::milliseconds delay_;
    Timeout countdown_;
    unsigned calls_in_progress_ = 0;
};

} // namespace kesa

#endif
