/* Which transmitter chip the daemon drives, decided once at start:
 *  - the FM modulator of the radio node that KESAD_RADIO_NODE names, when it is set; a node
 *    that does not open or has no modulator ends the start-up (in the mainline profile a node
 *    that is not there yet is waited for);
 *  - otherwise, where the handset chip's attribute folder is absent, the first /dev/radioN
 *    whose capabilities hold a modulator; in the mainline profile (configured, or the only one
 *    built) also none, waiting for one;
 *  - otherwise the handset's chip (also where there is neither: its start-up then reports
 *    what is missing).
 * A modulator for any profile but the handset's (known, or still to be chosen, which makes it
 * the mainline one) may come and go while the daemon runs: the others are followed, only the
 * named node when one is named. */
#ifndef KESA_CHIP_CHOICE_H
#define KESA_CHIP_CHOICE_H

#include <optional>

#include "root/chosen_chip.h"
#include "root/profile.h"

namespace kesa {

inline constexpr const char *kRadioNodeVariable = "KESAD_RADIO_NODE";

/* charger_power_level: a V4L2 modulator's output power while a charger is connected; nothing
 * for its own rule. profile: the profile when it is known before the chip (configured, or the
 * only one built). Ends the start-up (report::FatalError) when the named node cannot be used,
 * or when there is no chip this build can drive. */
ChosenChip choose_chip(std::optional<unsigned> charger_power_level, std::optional<Profile> profile);

} // namespace kesa

#endif
