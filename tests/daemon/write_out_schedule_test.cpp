// The write-out schedule of a settings store, with a short window, watched firing.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

#include "base/timeout.h"
#include "base/wait_until.h"
#include "base/write_out_schedule.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The window the schedule is built with; checked spans must fall within it, or within it plus
// `kLateness`.
constexpr std::chrono::milliseconds kWindow = 100ms;
// How late a timer of the main loop may fire under the sanitizers.
constexpr std::chrono::milliseconds kLateness = 50ms;

class WriteOutScheduleTest : public ::testing::Test {
  protected:
    WriteOutScheduleTest() {
        // Each write-out stamps its time. The schedule sits in an optional so that a test can
        // destroy it midway with `reset()`.
        schedule.emplace([this] { writes.push_back(Clock::now()); }, kWindow);
    }

    bool written(std::size_t count, std::chrono::milliseconds deadline = 2s) {
        // `wait_until` runs the loop, and answers false if `count` write-outs have not come by the
        // deadline.
        return sim::wait_until([&] { return writes.size() >= count; }, deadline);
    }
    // Runs the loop for `span` and answers whether no write-out came meanwhile.
    bool quiet_for(std::chrono::milliseconds span) {
        const std::size_t before = writes.size();
        return !sim::wait_until([&] { return writes.size() != before; }, span);
    }

    std::vector<Clock::time_point> writes;
    std::optional<kesa::WriteOutSchedule> schedule;
};

// A first change is not written inside `changed()`, but in less than half a window; it is then
// written only once across three windows.
TEST_F(WriteOutScheduleTest, LoneChangeIsWrittenOutOnceRightAfterTheCurrentCall) {
    const Clock::time_point change = Clock::now();
    schedule->changed();
    EXPECT_TRUE(writes.empty()) << "not within the call that made the change";
    EXPECT_TRUE(schedule->pending());

    ASSERT_TRUE(written(1));
    EXPECT_LT(writes[0] - change, kWindow / 2) << "before the window's end";
    EXPECT_FALSE(schedule->pending());
    EXPECT_TRUE(quiet_for(3 * kWindow));
}

TEST_F(WriteOutScheduleTest, BurstRidesOnOneWriteOutAtTheWindowsEndThenALoneChangeIsAtOnce) {
    schedule->changed();
    ASSERT_TRUE(written(1));
    // After a write-out, five changes, each followed by one non-blocking loop iteration, all wait
    // for the same window's end.
    for (int i = 0; i < 5; ++i) {
        schedule->changed();
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_TRUE(schedule->pending());

    ASSERT_TRUE(written(2));
    EXPECT_GE(writes[1] - writes[0], kWindow);
    // The second write-out comes once a full window after the first, and no later than `kLateness`
    // past it.
    EXPECT_LT(writes[1] - writes[0], kWindow + kLateness);
    EXPECT_FALSE(schedule->pending());
    EXPECT_TRUE(quiet_for(2 * kWindow)) << "a window with no change writes nothing";

    const Clock::time_point change = Clock::now();
    schedule->changed();
    ASSERT_TRUE(written(3));
    EXPECT_LT(writes[2] - change, kWindow / 2);
}

TEST_F(WriteOutScheduleTest, SteadyStreamOfChangesIsWrittenOutOnceAWindowAndEachWithinIt) {
    std::vector<Clock::time_point> changes;
    kesa::Timeout stream;
    // A change every 20 ms, 25 of them, spanning about 480 ms, stopped from inside the callback
    // itself.
    stream.arm_repeating(kWindow / 5, [&] {
        changes.push_back(Clock::now());
        schedule->changed();
        if (changes.size() == 25) {
            stream.cancel();
        }
    });
    ASSERT_TRUE(sim::wait_until([&] { return changes.size() == 25; }, 5s));
    // Waits for a write-out at or after the last change, so that every change has one that carries
    // it.
    ASSERT_TRUE(
        sim::wait_until([&] { return !writes.empty() && writes.back() >= changes.back(); }, 2s));

    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_GE(writes[i] - writes[i - 1], kWindow) << "write-out " << i;
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // `writes` is in time order, so `lower_bound` finds the first write-out at or after the
        // change.
        auto carrier = std::lower_bound(writes.begin(), writes.end(), changes[i]);
        ASSERT_NE(carrier, writes.end()) << "change " << i;
        EXPECT_LT(*carrier - changes[i], kWindow + kLateness) << "change " << i;
    }
    // With about 480 ms between the first and last change, 480/100 gives 4 windows, so at most 6
    // write-outs: one per window, plus slack.
    EXPECT_LE(writes.size(),
              2 + static_cast<std::size_t>((changes.back() - changes.front()) / kWindow));
}

// A default-priority source that is always ready: the loop never falls idle while it runs.
gboolean keep_busy(gpointer) {
    // Returning `G_SOURCE_CONTINUE` keeps the source attached, so it is ready on every iteration.
    return G_SOURCE_CONTINUE;
}

// With the loop never idle, a lone change is not written right away but only once its window ends,
// within `kLateness`.
TEST_F(WriteOutScheduleTest, LoneChangeIsWrittenOutWithinTheWindowWhileTheLoopNeverFallsIdle) {
    GSource *busy = g_idle_source_new();
    // Raised from the idle source's default priority, so that sources of idle priority are never
    // dispatched while it is attached.
    g_source_set_priority(busy, G_PRIORITY_DEFAULT);
    g_source_set_callback(busy, keep_busy, nullptr, nullptr);
    g_source_attach(busy, nullptr);
    const Clock::time_point change = Clock::now();
    schedule->changed();
    const bool done = written(1);
    // Removed before the asserts, so that a failing `ASSERT` cannot leave the source busying the
    // default context.
    g_source_destroy(busy);
    g_source_unref(busy);

    ASSERT_TRUE(done);
    EXPECT_GE(writes[0] - change, kWindow);
    EXPECT_LT(writes[0] - change, kWindow + kLateness);
}

// What the schedule still owes when it goes: it writes that out, and only that.
struct AtDestruction {
    const char *name;
    bool first_written; // the first change was written out before the next step
    bool changed_again;
    // The total number of write-outs expected once the schedule has been destroyed.
    std::size_t writes;
};

void PrintTo(const AtDestruction &c, std::ostream *out) {
    *out << c.name;
}

class WriteOutAtDestruction : public WriteOutScheduleTest,
                              public ::testing::WithParamInterface<AtDestruction> {};

TEST_P(WriteOutAtDestruction, WritesOutWhatIsPending) {
    schedule->changed();
    if (GetParam().first_written) {
        ASSERT_TRUE(written(1));
    }
    if (GetParam().changed_again) {
        schedule->changed();
    }
    // Destroying the schedule writes out what is pending at once, so the count is right after
    // `reset()`.
    schedule.reset();
    EXPECT_EQ(writes.size(), GetParam().writes);
}

// An unwritten lone change gives 1; a change riding on the window after the first write-out gives
// 2; nothing pending stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutAtDestruction,
    ::testing::Values(AtDestruction{"LoneChangeNotYetWritten", false, false, 1},
                      AtDestruction{"ChangeRidingOnTheWindow", true, true, 2},
                      AtDestruction{"NothingPending", true, false, 1}),
    [](const ::testing::TestParamInfo<AtDestruction> &info) { return info.param.name; });

TEST_F(WriteOutScheduleTest, FlushWritesOutNowAndLeavesNothingForTheWindow) {
    schedule->changed();
    ASSERT_TRUE(written(1));
    schedule->changed();
    // `flush` writes the pending change synchronously and cancels the window's write-out; a second
    // `flush` with nothing pending writes nothing.
    schedule->flush();
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_FALSE(schedule->pending());
    EXPECT_TRUE(quiet_for(3 * kWindow));

    schedule->flush();
    EXPECT_EQ(writes.size(), 2u) << "nothing was pending";
}

} // namespace
