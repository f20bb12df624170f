/* Offline mode, from the kernel's radio switches (rfkill): offline while every switch is
 * blocked, by software or by hardware, as desktops switch every radio off at once. The kernel
 * announces each switch added, changed or removed with a uevent. */
#ifndef KESA_RADIO_SWITCH_MONITOR_H
#define KESA_RADIO_SWITCH_MONITOR_H

#include <memory>

#include "monitors/mainline/followed_fact.h"
#include "monitors/mainline/udev_class.h"
#include "monitors/platform_listener.h"

namespace kesa {

class RadioSwitchMonitor {
  public:
    explicit RadioSwitchMonitor(PlatformListener &listener);

    /* Tells the first reading and follows the switches from then on. Never fails: without
     * any switch (reported once each time none is left) the device is not offline. */
    void start();

  private:
    void read();

    PlatformListener &listener_;
    FollowedFact offline_;
    std::unique_ptr<UdevClass> switches_;
};

} // namespace kesa

#endif
