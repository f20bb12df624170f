/* The notices sent after a change: "changed" to clients and "info" to the policy daemon. Queued
 * ones go out from the main loop after the current callback, so a reply precedes them. */
#ifndef KESA_NOTICES_H
#define KESA_NOTICES_H

#include <deque>

#include "bus/kesa_object.h"
#include "base/timeout.h"
#include "policy/transmitter.h"

namespace kesa {

inline constexpr const char *kPolicyDaemonName = "org.freedesktop.ohm";

class Notices {
  public:
    Notices(KesaObject *object, const Transmitter &transmitter)
        : object_(object), transmitter_(transmitter) {}
    Notices(const Notices &) = delete;
    Notices &operator=(const Notices &) = delete;

    void queue_changed();
    /* "changed", then "info". */
    void queue_changed_and_info();
    /* "info" ("connected", "1" while on air or "0", ["kesa"]) now. */
    void send_info();
    /* Sends the queued notices now. */
    void flush();
    /* Drops the notices not yet sent. */
    void drop_pending();
    bool pending() const { return !queue_.empty(); }

  private:
    enum class Notice { changed, info };
    void queue(Notice notice);

    KesaObject *object_;
    const Transmitter &transmitter_;
    std::deque<Notice> queue_;
    Timeout flush_;
};

} // namespace kesa

#endif
