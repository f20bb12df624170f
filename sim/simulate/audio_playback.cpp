/*
 * Narrates a playback change, starts or stops the handset's audio, then waits up to ten seconds
 * for the sink to report the matching state.
 */
#include "audio_playback.h"

#include "narrator.h"

namespace simulate {

using namespace std::chrono_literals;

std::optional<int> change_playback(sim::Handset &handset, SinkEvents &sink_events, bool playing) {
    say(playing ? "Audio plays into the sink \"sink.hw0\"." : "The audio stops.");
    // The count is taken before the change, so only sink events that arrive after it can end the
    // wait.
    const int events_before = sink_events.events();
    if (playing) {
        handset.audio().start_playing();
    } else {
        handset.audio().stop_playing();
    }
    const std::optional<int> events = sink_events.wait_for_running(playing, events_before, 10s);
    if (!events) {
        say("  (the audio server did not report the sink " +
            std::string(playing ? "running" : "stopped") + ")");
    }
    return events;
}

} // namespace simulate
