/*
 * Wraps the modulator found at start-up in a slot owned by the returned ChosenChip, together with
 * a watch factory that builds a ModulatorMonitor over that same slot.
 */
#include "root/mainline_chip.h"

#include "drivers/v4l2/modulator_slot.h"
#include "monitors/mainline/modulator_monitor.h"

namespace kesa {

ChosenChip pluggable_modulator(std::optional<ModulatorNode> found,
                               std::optional<std::string> pinned,
                               std::optional<unsigned> charger_power_level) {
    auto slot = std::make_unique<ModulatorSlot>(std::move(found), charger_power_level);
    // The reference stays valid after the unique_ptr is moved into the result, because the slot
    // object itself does not move; a watch must not outlive the ChosenChip that owns the slot.
    ModulatorSlot &held = *slot;
    ChipWatch watch = [&held, pinned = std::move(pinned)](PlatformListener &listener) {
        return std::unique_ptr<PlatformMonitors>(
            std::make_unique<ModulatorMonitor>(held, listener, pinned));
    };
    return {std::move(slot), ChipKind::v4l2, std::move(watch)};
}

} // namespace kesa
