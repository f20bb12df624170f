// Playback into the audio server's sink, started or stopped as a player would.
#pragma once

#include <optional>

#include "handset.h"
#include "sink_events.h"

namespace simulate {

// Starts (or stops) playing into the sink, says so, and waits until the audio server reports
// the sink running (or not). Answers how many sink events had arrived by then, nullopt (with a
// line that says so) when the server did not report it.
std::optional<int> change_playback(sim::Handset &handset, SinkEvents &sink_events, bool playing);

} // namespace simulate
