/* One device class of the kernel as udev shows it ("power_supply", "rfkill"): its devices,
 * listed on demand, and a callback for every add, change and remove event of the class (with
 * the action and the device, for a caller that needs them). */
#ifndef KESA_UDEV_CLASS_H
#define KESA_UDEV_CLASS_H

#include <gudev/gudev.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "glib_owners.h"

namespace kesa {

class UdevClass {
  public:
    /* Listens on the default main context from now on; `changed` runs on each event. */
    UdevClass(const char *subsystem, std::function<void()> changed);
    using Event = std::function<void(const char *action, GUdevDevice *device)>;
    UdevClass(const char *subsystem, Event event);
    ~UdevClass();
    UdevClass(const UdevClass &) = delete;
    UdevClass &operator=(const UdevClass &) = delete;

    /* The devices of the class now. */
    std::vector<ObjectOwner<GUdevDevice>> devices() const;

    /* An attribute read from sysfs now, without the newline sysfs ends it with; nothing when
     * the device has no such attribute. */
    static std::optional<std::string> attribute(GUdevDevice *device, const char *name);

  private:
    static void on_uevent(GUdevClient *, const char *action, GUdevDevice *, gpointer self);

    std::string subsystem_;
    Event event_;
    ObjectOwner<GUdevClient> client_;
};

} // namespace kesa

#endif
