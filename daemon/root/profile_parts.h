/* The parts of the daemon that differ between the platform profiles. Each profile's component
 * makes its own (handset_profile.h, mainline_profile.h); built_profiles.h says which of them
 * this build has. */
#ifndef KESA_PROFILE_PARTS_H
#define KESA_PROFILE_PARTS_H

#include <dbus/dbus-glib.h>

#include <memory>

#include "bus/call_activity.h"
#include "bus/held_sets.h"
#include "bus/property_setter.h"
#include "drivers/settings_store.h"
#include "monitors/platform_listener.h"
#include "policy/transmitter.h"
#include "root/configuration.h"
#include "root/platform_monitors.h"

namespace kesa {

class ProfileParts {
  public:
    virtual ~ProfileParts() = default;

    /* The store of the user's settings. A store that cannot be had ends the start-up. */
    virtual std::unique_ptr<SettingsStore> settings_store() const = 0;

    /* Where the region comes from. */
    virtual RegionQuery region_query(const Configuration &configuration,
                                     DBusGConnection *connection) const = 0;

    /* Who may change the transmitter: nothing when every caller the bus lets through may;
     * otherwise the check that holds each Set back until its caller is known to be allowed. */
    virtual std::unique_ptr<HeldSets> set_authorization(DBusGConnection *connection,
                                                        PropertySetter &calls,
                                                        CallActivity &activity) const = 0;

    /* The monitors that turn the platform's events into facts for listener. */
    virtual std::unique_ptr<PlatformMonitors> monitors(const Configuration &configuration,
                                                       DBusGConnection *connection,
                                                       PlatformListener &listener) const = 0;

  protected:
    ProfileParts() = default;
    ProfileParts(const ProfileParts &) = delete;
    ProfileParts &operator=(const ProfileParts &) = delete;
};

} // namespace kesa

#endif
