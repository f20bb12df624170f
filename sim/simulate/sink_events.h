// The audio server's sink events as the daemon receives them.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>

namespace simulate {

// A client of the audio server of its own, subscribed to sink events like the daemon, which
// asks for "sink.hw0" after each event as the daemon does. The server sends every subscriber
// the same events, and the daemon re-reads the sink (and rewrites the chirp) once per event:
// counting the events tells how many of the daemon's reports a change brings about.
class SinkEvents {
  public:
    // Connects to the server at `server_address` ("unix:PATH") and subscribes; throws
    // std::runtime_error when the server does not accept it within a few seconds.
    explicit SinkEvents(const std::string &server_address);
    ~SinkEvents();
    SinkEvents(const SinkEvents &) = delete;
    SinkEvents &operator=(const SinkEvents &) = delete;

    // Sink events received so far.
    int events() const { return events_; }

    // Waits until a report on "sink.hw0" asked for after event number `after` says whether the
    // sink runs as `running`; answers how many events had arrived when that report did (the
    // server sends events before later replies, so none that led to the state is missed).
    std::optional<int> wait_for_running(bool running, int after,
                                        std::chrono::milliseconds deadline);

  private:
    struct Report {
        int asked_after = 0; // events received when the report was asked for
        int received_at = 0; // events received when it arrived
        bool running = false;
    };

    static void on_event(pa_context *, pa_subscription_event_type_t, uint32_t, void *self);
    static void on_sink(pa_context *, const pa_sink_info *info, int end_of_list, void *self);
    void ask_for_sink();

    std::unique_ptr<pa_glib_mainloop, decltype(&pa_glib_mainloop_free)> mainloop_;
    std::unique_ptr<pa_context, decltype(&pa_context_unref)> context_;
    int events_ = 0;
    std::deque<int> asked_;
    std::optional<Report> last_report_;
};

} // namespace simulate
