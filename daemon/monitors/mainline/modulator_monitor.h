/* The FM modulators of the kernel's video4linux class, followed through udev's add and remove
 * events, for the modulator slot: one that comes while the slot is empty is probed (it must be
 * a radio node with a modulator) and put in it; the one held going away (by its remove event,
 * or by a request that found it gone: the daemon's own, or the look at it once a second) is let
 * go, and another present one is taken in its place. The slot tells the policy of each. Nodes
 * that are no modulator are skipped without a word. With a pinned node only that node is
 * used. */
#ifndef KESA_MODULATOR_MONITOR_H
#define KESA_MODULATOR_MONITOR_H

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/timeout.h"
#include "drivers/v4l2/modulator_slot.h"
#include "monitors/mainline/udev_class.h"

namespace kesa {

/* How often the modulator held is asked whether it still answers. */
inline constexpr std::chrono::milliseconds kModulatorCheckInterval{1000};

class ModulatorMonitor {
  public:
    /* pinned: the only node to use (its device node path); nothing for any radio node. */
    ModulatorMonitor(ModulatorSlot &slot, std::optional<std::string> pinned);
    ~ModulatorMonitor();
    ModulatorMonitor(const ModulatorMonitor &) = delete;
    ModulatorMonitor &operator=(const ModulatorMonitor &) = delete;

    /* Prints which modulator the mainline profile drives, or that none is connected, and
     * follows the class from then on. Never fails. */
    void start();

  private:
    void event(const char *action, GUdevDevice *device);
    void lost();
    /* Takes the first present modulator but `skipped` into the empty slot; whether one was
     * taken. */
    bool take_present(const std::string &skipped = {});
    bool take(const std::string &path);
    bool wanted(GUdevDevice *device) const;
    bool holds(GUdevDevice *device) const;

    ModulatorSlot &slot_;
    std::optional<std::string> pinned_;
    std::unique_ptr<UdevClass> nodes_;
    Timeout presence_check_;
};

} // namespace kesa

#endif
