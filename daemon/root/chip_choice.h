/* Which transmitter chip the daemon drives, decided once at start:
 *  - in the mainline profile (configured, or the only one built), a V4L2 FM modulator that may
 *    come and go: the one found now, if any, is taken, and others are followed while the daemon
 *    runs (only the node KESAD_RADIO_NODE names, when it is set; a named node that exists but
 *    has no usable modulator ends the start-up);
 *  - the FM modulator of the radio node that KESAD_RADIO_NODE names, when it is set; a node
 *    that does not open or has no modulator ends the start-up;
 *  - otherwise, where the handset chip's attribute folder is absent, the first /dev/radioN
 *    whose capabilities hold a modulator;
 *  - otherwise the handset's chip (also where there is neither: its start-up then reports
 *    what is missing), where the handset profile is built; a build without it ends the
 *    start-up when no modulator is found.
 * Where the profile is not known yet, a modulator goes with the mainline profile, and so comes
 * and goes as there. */
#ifndef KESA_CHIP_CHOICE_H
#define KESA_CHIP_CHOICE_H

#include <functional>
#include <memory>
#include <optional>

#include "drivers/transmitter_chip.h"
#include "monitors/platform_listener.h"
#include "root/platform_monitors.h"
#include "root/profile.h"

namespace kesa {

inline constexpr const char *kRadioNodeVariable = "KESAD_RADIO_NODE";

/* Makes the watch that tells the listener of a chip that comes and goes. */
using ChipWatch = std::function<std::unique_ptr<PlatformMonitors>(PlatformListener &)>;

struct ChosenChip {
    std::unique_ptr<TransmitterChip> chip;
    ChipKind kind;
    /* Empty for a chip that stays for the daemon's life. */
    ChipWatch watch;
};

/* charger_power_level: a V4L2 modulator's output power while a charger is connected; nothing
 * for its own rule. profile: the profile when it is known before the chip (configured, or the
 * only one built). Ends the start-up (report::FatalError) when the named node cannot be used,
 * or when there is no chip this build can drive. */
ChosenChip choose_chip(std::optional<unsigned> charger_power_level, std::optional<Profile> profile);

} // namespace kesa

#endif
