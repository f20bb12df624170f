/* A USB cable to a host, from the kernel's power supplies: connected while a supply of type
 * "USB" is online and, where its driver tells the port type, plugged into a host's port
 * rather than a charger. The kernel announces each change of a supply with a uevent. */
#ifndef KESA_POWER_SUPPLY_MONITOR_H
#define KESA_POWER_SUPPLY_MONITOR_H

#include <memory>

#include "monitors/mainline/followed_fact.h"
#include "monitors/mainline/udev_class.h"
#include "monitors/platform_listener.h"

namespace kesa {

class PowerSupplyMonitor {
  public:
    explicit PowerSupplyMonitor(PlatformListener &listener);

    /* Tells the first reading and follows the supplies from then on. Never fails: without a
     * USB supply (reported once each time none is left) the cable counts as not connected
     * until one is added. */
    void start();

  private:
    void read();

    PlatformListener &listener_;
    FollowedFact connected_;
    std::unique_ptr<UdevClass> supplies_;
};

} // namespace kesa

#endif
