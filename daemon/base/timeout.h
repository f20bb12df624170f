/* The owner of a main-loop source: a timer or idle callback that is removed when it is re-armed,
 * cancelled or destroyed, so that no callback outlives the object it calls into. */
#ifndef KESA_TIMEOUT_H
#define KESA_TIMEOUT_H

#include <glib.h>

#include <chrono>
#include <functional>

namespace kesa {

class Timeout {
  public:
    Timeout() = default;
    ~Timeout();
    Timeout(const Timeout &) = delete;
    Timeout &operator=(const Timeout &) = delete;

    /* Runs fire once after delay (replacing an armed callback). */
    void arm(std::chrono::milliseconds delay, std::function<void()> fire);
    /* The same with a whole-second timer, which the main loop may batch with others. */
    void arm_seconds(std::chrono::seconds delay, std::function<void()> fire);
    /* Runs fire once when the main loop has nothing of higher priority to do. */
    void arm_idle(std::function<void()> fire);
    /* Runs fire every interval until cancelled. */
    void arm_repeating(std::chrono::milliseconds interval, std::function<void()> fire);

    void cancel();
    bool armed() const { return source_id_ != 0; }

  private:
    static gboolean dispatch(gpointer self);
    void attach(guint source_id, std::function<void()> fire, bool repeating);

    guint source_id_ = 0;
    bool repeating_ = false;
    std::function<void()> fire_;
};

} // namespace kesa

#endif
