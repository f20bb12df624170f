/* The transmitter chip the daemon drives, as the start chooses it (chip_choice.h), and the
 * watch of a chip that comes and goes, which the daemon starts beside its monitors. */
#ifndef KESA_CHOSEN_CHIP_H
#define KESA_CHOSEN_CHIP_H

#include <functional>
#include <memory>

#include "drivers/transmitter_chip.h"
#include "monitors/platform_listener.h"
#include "root/platform_monitors.h"
#include "root/profile.h"

namespace kesa {

/* Makes the watch that tells the listener of a chip that comes and goes. */
using ChipWatch = std::function<std::unique_ptr<PlatformMonitors>(PlatformListener &)>;

struct ChosenChip {
    std::unique_ptr<TransmitterChip> chip;
    ChipKind kind;
    /* Empty for a chip that stays for the daemon's life. */
    ChipWatch watch;
};

} // namespace kesa

#endif
