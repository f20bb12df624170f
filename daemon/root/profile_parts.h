/* The parts of the daemon that differ between the platform profiles, built for one of them. */
#ifndef KESA_PROFILE_PARTS_H
#define KESA_PROFILE_PARTS_H

#include <dbus/dbus-glib.h>

#include <memory>

#include "bus/call_activity.h"
#include "bus/property_setter.h"
#include "bus/set_authorization.h"
#include "drivers/settings_store.h"
#include "policy/transmitter.h"
#include "root/configuration.h"
#include "root/profile.h"

namespace kesa {

/* The store of the user's settings: GConf on the handset, the state file (in $STATE_DIRECTORY
 * or the standard state folder) otherwise. A state folder that is not an absolute path ends
 * the start-up. */
std::unique_ptr<SettingsStore> make_settings_store(Profile profile);

/* Where the region comes from: the handset's SystemInfo service, or the configuration. */
RegionQuery make_region_query(Profile profile, const Configuration &configuration,
                              DBusGConnection *connection);

/* Who may change the transmitter: on the handset, every caller the bus lets through; on a
 * current distribution, the callers polkit allows (nothing on the handset). */
std::unique_ptr<SetAuthorization> make_set_authorization(Profile profile,
                                                         DBusGConnection *connection,
                                                         PropertySetter &calls,
                                                         CallActivity &activity);

} // namespace kesa

#endif
