/* The parts of the daemon that differ between the platform profiles, built for one of them. */
#ifndef KESA_PROFILE_PARTS_H
#define KESA_PROFILE_PARTS_H

#include <dbus/dbus-glib.h>

#include "policy/transmitter.h"
#include "root/configuration.h"
#include "root/profile.h"

namespace kesa {

/* Where the region comes from: the handset's SystemInfo service, or the configuration. */
RegionQuery make_region_query(Profile profile, const Configuration &configuration,
                              DBusGConnection *connection);

} // namespace kesa

#endif
