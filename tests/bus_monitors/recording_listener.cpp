/*
 * Waits with sim::wait_until until at least count readings in all have been recorded.
 */
#include "recording_listener.h"

#include "base/wait_until.h"

namespace bus_monitors {

bool RecordingListener::wait_for(std::size_t count, std::chrono::milliseconds deadline) const {
    return sim::wait_until([&] { return readings.size() >= count; }, deadline);
}

} // namespace bus_monitors
