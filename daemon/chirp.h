/* The signal tone played while the transmitter is on without audio. */
#ifndef KESA_CHIRP_H
#define KESA_CHIRP_H

#include "kesa_object.h"

constexpr guint kAutoOffDelayMs = 50000;

/* True while sound goes out through the transmitter: the sink runs and the card routes it. */
bool audio_through_transmitter(const KesaObject *obj);

/* Decides from the state and the audio observations whether the tone plays, arms the
 * auto-off timer for a silent transmitter, and resumes a suspended one when audio returns. */
void update_chirp(KesaObject *obj);

#endif
