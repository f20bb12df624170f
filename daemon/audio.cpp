/*
 * Keeps a PulseAudio context on the GLib main loop and tracks whether the transmitter sink is
 * running. Once the context is ready it subscribes to sink events. Each event, plus one first
 * query, reads the sink's info into obj->sink_running and calls update_chirp. A failed or ended
 * context schedules connect_pa again through audio_link, the file-wide state these callbacks
 * share.
 */
#include "audio.h"

#include <pulse/error.h>
#include <pulse/glib-mainloop.h>

#include "chirp.h"

namespace {

/* Reconnection state of the one audio-server audio_link. A reconnect runs from the main loop,
 * never from inside the context's own callback, so a server that refuses at once cannot
 * recurse; one that refused before ever being ready is retried after a pause. */
struct AudioLink {
    bool context_was_ready = false;
    guint reconnect_source = 0;
    bool refusal_reported = false; /* one warning per run of refused attempts */
};

AudioLink audio_link;

gboolean reconnect_from_loop(gpointer obj) {
    // Cleared first, since returning FALSE removes this source and connect_pa may schedule a new
    // one.
    audio_link.reconnect_source = 0;
    connect_pa(static_cast<KesaObject *>(obj));
    return FALSE;
}

void schedule_reconnect(KesaObject *obj) {
    if (audio_link.reconnect_source != 0) {
        return;
    }
    // A link that had been ready retries at once from idle. One that was never ready waits
    // kAudioRetryDelayMs, so a server that keeps refusing is not retried in a tight loop.
    audio_link.reconnect_source = audio_link.context_was_ready
                                      ? g_idle_add(reconnect_from_loop, obj)
                                      : g_timeout_add(kAudioRetryDelayMs, reconnect_from_loop, obj);
}

void request_sink_info(pa_context *context, KesaObject *obj) {
    pa_operation *operation =
        pa_context_get_sink_info_by_name(context, kTransmitterSink, on_sink_info, obj);
    if (operation != nullptr) {
        // Dropping the operation's reference does not cancel it; on_sink_info still runs.
        pa_operation_unref(operation);
    }
}

void subscribe_to_sinks(pa_context *context, KesaObject *obj) {
    pa_context_set_subscribe_callback(context, on_pa_sink_event, obj);
    pa_operation *operation =
        pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
    request_sink_info(context, obj);
}

} // namespace

void register_pa(KesaObject *obj) {
    pa_glib_mainloop *m = pa_glib_mainloop_new(nullptr);
    g_assert(m);
    obj->pa_api = pa_glib_mainloop_get_api(m);
    g_assert(obj->pa_api);
    connect_pa(obj);
}

void connect_pa(KesaObject *obj) {
    if (obj->pa_context != nullptr) {
        // The old context's callbacks are cleared before its unref, so its teardown cannot call
        // back into this object.
        pa_context_set_state_callback(obj->pa_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(obj->pa_context, nullptr, nullptr);
        pa_context_unref(obj->pa_context);
    }
    audio_link.context_was_ready = false;
    obj->pa_context = pa_context_new(obj->pa_api, kAudioClientName);
    pa_context_set_state_callback(obj->pa_context, on_pa_context_state, obj);
    // NOAUTOSPAWN keeps the server from being started for this client. NOFAIL lets the context
    // wait for a server that is not there yet instead of failing.
    auto flags = static_cast<pa_context_flags_t>(PA_CONTEXT_NOAUTOSPAWN | PA_CONTEXT_NOFAIL);
    if (pa_context_connect(obj->pa_context, nullptr, flags, nullptr) < 0 &&
        !audio_link.refusal_reported) {
        g_warning("Failed to connect pa server: %s",
                  pa_strerror(pa_context_errno(obj->pa_context)));
        audio_link.refusal_reported = true;
    }
}

void on_pa_context_state(pa_context *context, void *data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_UNCONNECTED:
    case PA_CONTEXT_CONNECTING:
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        break;
    case PA_CONTEXT_READY:
        audio_link.context_was_ready = true;
        audio_link.refusal_reported = false;
        subscribe_to_sinks(context, obj);
        break;
    default:
        // Failed and terminated contexts both land here.
        schedule_reconnect(obj);
        break;
    }
}

void on_pa_sink_event(pa_context *context, pa_subscription_event_type_t, uint32_t, void *obj) {
    request_sink_info(context, static_cast<KesaObject *>(obj));
}

void on_sink_info(pa_context *, const pa_sink_info *info, int end_of_list, void *data) {
    // The callback runs once per matching sink and once more with end_of_list set; a null info is
    // also ignored.
    if (end_of_list != 0 || info == nullptr) {
        return;
    }
    KesaObject *obj = static_cast<KesaObject *>(data);
    obj->sink_running = info->state == PA_SINK_RUNNING ? 1 : 0;
    update_chirp(obj);
}
