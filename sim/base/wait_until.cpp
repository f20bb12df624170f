#include "base/wait_until.h"

#include <glib.h>

#include <algorithm>

namespace sim {
namespace {

// Longest time one round may block before the predicate is looked at again: conditions
// that no main-context source announces (a child exiting, a file filling) are seen this late.
constexpr std::chrono::milliseconds kRoundLimit{10};

gboolean mark_woken(gpointer) {
    return G_SOURCE_REMOVE;
}

// Blocks in the default main context until a source is ready, at most `limit`.
void run_one_round(std::chrono::milliseconds limit) {
    GSource *wake = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(wake, mark_woken, nullptr, nullptr);
    g_source_attach(wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
}

} // namespace

bool wait_until(const std::function<bool()> &predicate, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!predicate()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return false;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        run_one_round(std::clamp(left, std::chrono::milliseconds{1}, kRoundLimit));
    }
    return true;
}

} // namespace sim
