/* The policy daemon hears the transmitter's state again whenever its name changes owner
 * (it started, restarted or went away). */
#ifndef KESA_POLICY_DAEMON_LINK_H
#define KESA_POLICY_DAEMON_LINK_H

#include <dbus/dbus-glib.h>

#include "bus/notices.h"

namespace kesa {

class PolicyDaemonLink {
  public:
    /* bus_proxy: the bus daemon, whose NameOwnerChanged is watched for as long as the link
     * lives. */
    PolicyDaemonLink(DBusGProxy *bus_proxy, Notices &notices);
    ~PolicyDaemonLink();
    PolicyDaemonLink(const PolicyDaemonLink &) = delete;
    PolicyDaemonLink &operator=(const PolicyDaemonLink &) = delete;

  private:
    static void on_name_owner_changed(DBusGProxy *, const char *name, const char *, const char *,
                                      gpointer self);

    DBusGProxy *bus_proxy_;
    Notices &notices_;
};

} // namespace kesa

#endif
