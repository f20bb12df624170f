/* Following the sound card's "KESA Function" element: is audio routed to the transmitter? */
#ifndef KESA_MIXER_H
#define KESA_MIXER_H

#include "kesa_object.h"

constexpr const char *kMixerCard = "0";
constexpr const char *kFunctionElement = "KESA Function";
constexpr guint kMixerPollMs = 1000;

/* Opens the mixer, finds the element and starts the poll; a failing set-up ends the process. */
void open_mixer(KesaObject *obj);

/* Timer callback: re-reads the element and re-evaluates the tone when it changed. */
gboolean poll_mixer_function(gpointer obj);

#endif
