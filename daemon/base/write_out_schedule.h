/* When a store of settings writes its changes out to disk: right after a lone change, once a
 * window during a burst of changes, and at stop. A change is on disk within a second of being
 * made, while a slider dragged across the band costs one write-out a second instead of one a
 * step. */
#ifndef KESA_WRITE_OUT_SCHEDULE_H
#define KESA_WRITE_OUT_SCHEDULE_H

#include <chrono>
#include <functional>

#include "base/timeout.h"

namespace kesa {

class WriteOutSchedule {
  public:
    /* A little under a second, so that a change is on disk within a second of being made, with
     * room for the write-out itself (a store may answer the request first and write just
     * after) and for a main loop that is late to the timer. */
    static constexpr std::chrono::milliseconds kDefaultWindow{900};

    /* write_out is called from the main loop or from flush(), and runs to completion before
     * the schedule goes on: one write-out is under way at most. An owner declares the schedule
     * after whatever write_out uses, so that the last write-out still finds it. */
    explicit WriteOutSchedule(std::function<void()> write_out,
                              std::chrono::milliseconds window = kDefaultWindow);
    /* Makes a pending write-out (flush). */
    ~WriteOutSchedule();
    WriteOutSchedule(const WriteOutSchedule &) = delete;
    WriteOutSchedule &operator=(const WriteOutSchedule &) = delete;

    /* After each stored change. A change after a quiet window is written out once the current
     * call has returned to the main loop; changes within the window after a write-out ride on
     * one write-out at the window's end, which opens the next window. The window also bounds a
     * lone change's wait when the main loop never falls idle. */
    void changed();
    /* Whether a change waits for its write-out. */
    bool pending() const { return pending_; }
    /* Writes a pending change out now and closes the window; nothing when none is pending. */
    void flush();

  private:
    void write_now();
    void window_ended();

    std::function<void()> write_out_;
    std::chrono::milliseconds window_length_;
    bool pending_ = false;
    Timeout soon_;
    Timeout window_;
};

} // namespace kesa

#endif
