/* The transmitter state as clients read it on the bus. */
#ifndef KESA_STATE_TEXT_H
#define KESA_STATE_TEXT_H

#include "policy/transmitter.h"

namespace kesa {

/* "initializing", "disabled", "enabled", "error" or "n/a". */
const char *state_text(TransmitterState state);

} // namespace kesa

#endif
