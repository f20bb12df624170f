/* The daemon's connection to the system bus and its service name. */
#ifndef KESA_SYSTEM_BUS_H
#define KESA_SYSTEM_BUS_H

#include <dbus/dbus-glib.h>

#include <memory>

#include "glib_owners.h"

namespace kesa {

class SystemBus {
  public:
    /* Connects and claims the service name; a failure, or anything but primary ownership,
     * ends the start-up (report::fatal). */
    SystemBus();
    SystemBus(const SystemBus &) = delete;
    SystemBus &operator=(const SystemBus &) = delete;

    /* Gives the service name up: calls to it from now on go to the daemon's next instance,
     * which the bus starts. */
    void release_service_name();
    /* Answers every call that reached the daemon before, then sends what is queued. */
    void finish_queued_calls();

    DBusGConnection *connection() const { return connection_.get(); }
    /* The bus daemon itself, for its signals. */
    DBusGProxy *bus_proxy() const { return bus_proxy_.get(); }

  private:
    void claim_service_name();

    struct ConnectionUnref {
        void operator()(DBusGConnection *connection) const { dbus_g_connection_unref(connection); }
    };

    std::unique_ptr<DBusGConnection, ConnectionUnref> connection_;
    ObjectOwner<DBusGProxy> bus_proxy_;
};

} // namespace kesa

#endif
