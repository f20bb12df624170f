/* Which transmitter chip the daemon drives, decided once at start:
 *  - the FM modulator of the radio node that KESAD_RADIO_NODE names, when it is set; a node
 *    that does not open or has no modulator ends the start-up;
 *  - otherwise, where the handset chip's attribute folder is absent, the first /dev/radioN
 *    whose capabilities hold a modulator;
 *  - otherwise the handset's chip (also where there is neither: its start-up then reports
 *    what is missing), where the handset profile is built; a build without it ends the
 *    start-up when no modulator is found. */
#ifndef KESA_CHIP_CHOICE_H
#define KESA_CHIP_CHOICE_H

#include <memory>
#include <optional>

#include "drivers/transmitter_chip.h"
#include "root/profile.h"

namespace kesa {

inline constexpr const char *kRadioNodeVariable = "KESAD_RADIO_NODE";

struct ChosenChip {
    std::unique_ptr<TransmitterChip> chip;
    ChipKind kind;
};

/* charger_power_level: a V4L2 modulator's output power while a charger is connected; nothing
 * for its own rule. Ends the start-up (report::FatalError) when the named node cannot be
 * used, or when there is no chip this build can drive. */
ChosenChip choose_chip(std::optional<unsigned> charger_power_level);

} // namespace kesa

#endif
