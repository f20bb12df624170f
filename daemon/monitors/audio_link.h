/* The link to the audio server: follows the sink that feeds the transmitter and tells the
 * listener whether it runs. Reconnects when the server goes away or refuses. */
#ifndef KESA_AUDIO_LINK_H
#define KESA_AUDIO_LINK_H

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <chrono>
#include <memory>
#include <string>

#include "monitors/platform_listener.h"
#include "base/timeout.h"

namespace kesa {

inline constexpr const char *kAudioClientName = "kesa-middleware";
inline constexpr const char *kTransmitterSink = "sink.hw0";
/* The server's name for whichever sink is its default at the time of each query. */
inline constexpr const char *kDefaultSink = "@DEFAULT_SINK@";
/* Wait before reconnecting to a server that refused before it was ever ready. */
inline constexpr std::chrono::milliseconds kAudioRetryDelay{1000};

class AudioLink {
  public:
    /* Follows the named sink; kDefaultSink (or an empty name) follows the server's default
     * sink, and a change of the default is read as news of the sink. */
    explicit AudioLink(PlatformListener &listener, std::string sink = kTransmitterSink);
    ~AudioLink();
    AudioLink(const AudioLink &) = delete;
    AudioLink &operator=(const AudioLink &) = delete;

    /* Starts the first connection. */
    void start();

  private:
    struct ContextRelease {
        void operator()(pa_context *context) const;
    };
    struct MainloopFree {
        void operator()(pa_glib_mainloop *loop) const { pa_glib_mainloop_free(loop); }
    };

    void connect();
    void schedule_reconnect();
    void request_sink_info(pa_context *context);
    void subscribe_to_sinks(pa_context *context);

    static void on_context_state(pa_context *context, void *self);
    static void on_sink_event(pa_context *context, pa_subscription_event_type_t, uint32_t,
                              void *self);
    static void on_sink_info(pa_context *, const pa_sink_info *info, int end_of_list, void *self);

    PlatformListener &listener_;
    std::string sink_;
    pa_subscription_mask_t subscription_;
    std::unique_ptr<pa_glib_mainloop, MainloopFree> mainloop_;
    std::unique_ptr<pa_context, ContextRelease> context_;
    /* A reconnect runs from the main loop, never from inside the context's own callback, so a
     * server that refuses at once cannot recurse; one that refused before ever being ready is
     * retried after a pause. */
    Timeout reconnect_;
    bool context_was_ready_ = false;
    bool refusal_reported_ = false; /* one warning per run of refused attempts */
};

} // namespace kesa

#endif
