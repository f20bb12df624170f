/* Which transmitter chip the daemon drives, decided once at start:
 *  - the FM modulator of the radio node that KESAD_RADIO_NODE names, when it is set; a node
 *    that does not open or has no modulator ends the start-up;
 *  - otherwise, where the handset chip's attribute folder is absent, the first /dev/radioN
 *    whose capabilities hold a modulator;
 *  - otherwise the handset's chip (also where there is neither: its start-up then reports
 *    what is missing). */
#ifndef KESA_CHIP_CHOICE_H
#define KESA_CHIP_CHOICE_H

#include <memory>

#include "drivers/transmitter_chip.h"

namespace kesa {

inline constexpr const char *kRadioNodeVariable = "KESAD_RADIO_NODE";

/* Ends the start-up (report::FatalError) when the named node cannot be used. */
std::unique_ptr<TransmitterChip> choose_chip();

} // namespace kesa

#endif
