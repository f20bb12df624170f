#include "root/mainline/mainline_chip.h"

#include "drivers/v4l2/modulator_slot.h"
#include "monitors/mainline/modulator_monitor.h"

namespace kesa {

namespace {

/* The watch of the modulators, started with the other monitors of the daemon; while it runs
 * the slot tells the listener of each modulator that comes and goes. */
class ModulatorWatch final : public PlatformMonitors {
  public:
    ModulatorWatch(ModulatorSlot &slot, ChipPresenceListener &listener,
                   std::optional<std::string> pinned)
        : slot_(slot), monitor_(slot, std::move(pinned)) {
        slot_.tell(&listener);
    }
    ~ModulatorWatch() override { slot_.tell(nullptr); }

    bool start() override {
        monitor_.start();
        return true;
    }

  private:
    ModulatorSlot &slot_;
    ModulatorMonitor monitor_;
};

} // namespace

ChosenChip pluggable_modulator(std::optional<ModulatorNode> found,
                               std::optional<std::string> pinned,
                               std::optional<unsigned> charger_power_level) {
    auto slot = std::make_unique<ModulatorSlot>(std::move(found), charger_power_level);
    ModulatorSlot &held = *slot;
    ChipWatch watch = [&held, pinned = std::move(pinned)](ChipPresenceListener &listener) {
        return std::unique_ptr<PlatformMonitors>(
            std::make_unique<ModulatorWatch>(held, listener, pinned));
    };
    return {std::move(slot), ChipKind::v4l2, std::move(watch)};
}

} // namespace kesa
