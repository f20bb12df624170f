/*
 * Maps each transmitter state to the text clients read; a value outside the enumeration also reads
 * "error".
 */
#include "bus/state_text.h"

namespace kesa {

const char *state_text(TransmitterState state) {
    switch (state) {
    case TransmitterState::initializing:
        return "initializing";
    case TransmitterState::disabled:
        return "disabled";
    case TransmitterState::enabled:
        return "enabled";
    case TransmitterState::error:
        return "error";
    case TransmitterState::unavailable:
        return "n/a";
    }
    return "error";
}

} // namespace kesa
