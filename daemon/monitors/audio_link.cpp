/*
 * Follows one PulseAudio sink, the default one when none is named, and tells the listener whether
 * it is running. Once a context is ready, the link subscribes to sink events and asks for the
 * sink's info, and each event asks again. A context that fails or ends is replaced: at once if it
 * had been ready, otherwise after kAudioRetryDelay.
 */
#include "monitors/audio_link.h"

#include <pulse/error.h>

#include "report/report.h"

namespace kesa {

void AudioLink::ContextRelease::operator()(pa_context *context) const {
    // The callbacks are cleared first so that disconnecting neither calls back into an AudioLink
    // being torn down nor schedules a reconnect.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

namespace {

std::string sink_to_follow(std::string sink) {
    return sink.empty() ? std::string(kDefaultSink) : sink;
}

/* A named sink is news only when a sink changes; the default sink also when the server's
 * choice of default changes. */
pa_subscription_mask_t events_for(const std::string &sink) {
    return sink == kDefaultSink ? static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                      PA_SUBSCRIPTION_MASK_SERVER)
                                : PA_SUBSCRIPTION_MASK_SINK;
}

} // namespace

AudioLink::AudioLink(PlatformListener &listener, std::string sink)
    : listener_(listener), sink_(sink_to_follow(std::move(sink))), subscription_(events_for(sink_)),
      mainloop_(pa_glib_mainloop_new(nullptr)) {}

AudioLink::~AudioLink() {
    // Cancelled first so that no pending connect runs on a destroyed object.
    reconnect_.cancel();
    context_.reset();
}

void AudioLink::start() {
    connect();
}

/* Replaces the context with a new one and starts connecting it. */
void AudioLink::connect() {
    // Releasing the old context clears its callbacks first, so its end schedules nothing.
    context_.reset();
    context_was_ready_ = false;
    context_.reset(pa_context_new(pa_glib_mainloop_get_api(mainloop_.get()), kAudioClientName));
    pa_context_set_state_callback(context_.get(), on_context_state, this);
    // NOAUTOSPAWN keeps the client from starting a server. NOFAIL makes the context wait for a
    // server to appear rather than fail when none runs.
    auto flags = static_cast<pa_context_flags_t>(PA_CONTEXT_NOAUTOSPAWN | PA_CONTEXT_NOFAIL);
    if (pa_context_connect(context_.get(), nullptr, flags, nullptr) < 0 && !refusal_reported_) {
        report::warning(text::kAudioServerRefused, pa_strerror(pa_context_errno(context_.get())));
        refusal_reported_ = true;
    }
}

void AudioLink::schedule_reconnect() {
    if (reconnect_.armed()) {
        return;
    }
    // A context that had been ready is reconnected at idle. One that never got ready waits the
    // retry delay, so a missing server is not retried in a tight loop.
    if (context_was_ready_) {
        reconnect_.arm_idle([this] { connect(); });
    } else {
        reconnect_.arm(kAudioRetryDelay, [this] { connect(); });
    }
}

void AudioLink::request_sink_info(pa_context *context) {
    pa_operation *operation =
        pa_context_get_sink_info_by_name(context, sink_.c_str(), on_sink_info, this);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

void AudioLink::subscribe_to_sinks(pa_context *context) {
    pa_context_set_subscribe_callback(context, on_sink_event, this);
    pa_operation *operation = pa_context_subscribe(context, subscription_, nullptr, nullptr);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
    // Asks at once, so the listener learns the current state without waiting for an event.
    request_sink_info(context);
}

void AudioLink::on_context_state(pa_context *context, void *data) {
    auto *self = static_cast<AudioLink *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_UNCONNECTED:
    case PA_CONTEXT_CONNECTING:
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        break;
    case PA_CONTEXT_READY:
        self->context_was_ready_ = true;
        // Cleared so that a later refusal is reported again.
        self->refusal_reported_ = false;
        self->subscribe_to_sinks(context);
        break;
    default:
        self->schedule_reconnect();
        break;
    }
}

void AudioLink::on_sink_event(pa_context *context, pa_subscription_event_type_t, uint32_t,
                              void *self) {
    // Any subscribed event, for any sink, re-queries only the followed sink.
    static_cast<AudioLink *>(self)->request_sink_info(context);
}

void AudioLink::on_sink_info(pa_context *, const pa_sink_info *info, int end_of_list, void *self) {
    // The last call of a query carries end_of_list, and a missing sink gives no info. In both
    // cases the listener keeps what it last heard.
    if (end_of_list != 0 || info == nullptr) {
        return;
    }
    // Only PA_SINK_RUNNING counts as running, so idle and suspended sinks report false.
    static_cast<AudioLink *>(self)->listener_.sink_running_read(info->state == PA_SINK_RUNNING);
}

} // namespace kesa
