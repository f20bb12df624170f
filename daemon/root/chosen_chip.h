/* The transmitter chip the daemon drives, as the start chooses it (chip_choice.h): the holder
 * the policy asks for it, and the watch of a chip that comes and goes, which the daemon starts
 * beside its monitors. */
#ifndef KESA_CHOSEN_CHIP_H
#define KESA_CHOSEN_CHIP_H

#include <functional>
#include <memory>

#include "drivers/chip_holder.h"
#include "drivers/chip_presence_listener.h"
#include "root/platform_monitors.h"
#include "root/profile.h"

namespace kesa {

/* Makes the watch that fills and empties the holder, which tells the listener of each chip
 * that comes and goes. */
using ChipWatch = std::function<std::unique_ptr<PlatformMonitors>(ChipPresenceListener &)>;

struct ChosenChip {
    std::unique_ptr<ChipHolder> holder;
    ChipKind kind;
    /* Empty for a chip that stays for the daemon's life. */
    ChipWatch watch;
};

} // namespace kesa

#endif
