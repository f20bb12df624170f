// A radio switch of the kernel's rfkill class, announced with uevents as the kernel does.
#pragma once

#include "class_device.h"

#include <string>

namespace sim {

class Testbed;

// /sys/class/rfkill/rfkill<index> in the testbed with the attributes "name", "type", "index",
// "persistent", "soft", "hard" and "state" (0 soft blocked, 1 unblocked, 2 hard blocked), and
// the uevent properties RFKILL_NAME, RFKILL_TYPE and RFKILL_STATE. Unblocked at start.
// Creating it announces "add", block() announces "change", remove() announces "remove" (see
// ClassDevice). Used from the test's thread only; must be destroyed before the testbed.
class RadioSwitch {
  public:
    // `type` as the kernel names it: "wlan", "bluetooth", "wwan", "gps", "fm", "nfc", ...
    RadioSwitch(Testbed &testbed, unsigned index, const std::string &type = "wlan");

    // Blocked by software (what the user switches) and by hardware (a key or a slider).
    void block(bool soft, bool hard = false);
    void unblock() { block(false, false); }

    // Announces "remove" and deletes the device; nothing more may be changed afterwards.
    void remove() { device_.remove(); }

    const std::string &syspath() const { return device_.syspath(); }

  private:
    ClassDevice device_;
};

} // namespace sim
