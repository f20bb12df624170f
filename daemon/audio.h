/* Following the audio server's output sink: is sound going out to the transmitter? */
#ifndef KESA_AUDIO_H
#define KESA_AUDIO_H

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include "kesa_object.h"

constexpr const char *kAudioClientName = "kesa-middleware";
constexpr const char *kTransmitterSink = "sink.hw0";
/* Wait before reconnecting to a server that refused before it was ever ready. */
constexpr guint kAudioRetryDelayMs = 1000;

/* Creates the main-loop adapter and starts the first connection. */
void register_pa(KesaObject *obj);

/* Replaces the context with a new one and starts connecting it. */
void connect_pa(KesaObject *obj);

void on_pa_context_state(pa_context *context, void *obj);
void on_pa_sink_event(pa_context *context, pa_subscription_event_type_t event, uint32_t index,
                      void *obj);
void on_sink_info(pa_context *context, const pa_sink_info *info, int end_of_list, void *obj);

#endif
