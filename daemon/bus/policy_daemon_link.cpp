/*
 * Listens to the bus daemon's NameOwnerChanged for the whole life of the link. Whenever the policy
 * daemon's name changes owner, it sends that daemon the transmitter's "info" at once, bypassing
 * the notice queue.
 */
#include "bus/policy_daemon_link.h"

#include <cstring>

namespace kesa {

PolicyDaemonLink::PolicyDaemonLink(DBusGProxy *bus_proxy, Notices &notices)
    : bus_proxy_(bus_proxy), notices_(notices) {
    dbus_g_proxy_add_signal(bus_proxy_, "NameOwnerChanged", G_TYPE_STRING, G_TYPE_STRING,
                            G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(bus_proxy_, "NameOwnerChanged", G_CALLBACK(on_name_owner_changed),
                                this, nullptr);
}

PolicyDaemonLink::~PolicyDaemonLink() {
    // Disconnecting with the same handler and data keeps the proxy from calling into a link that
    // has been destroyed.
    dbus_g_proxy_disconnect_signal(bus_proxy_, "NameOwnerChanged",
                                   G_CALLBACK(on_name_owner_changed), this);
}

void PolicyDaemonLink::on_name_owner_changed(DBusGProxy *, const char *name, const char *,
                                             const char *, gpointer self) {
    // Only the name argument is checked, so an owner appearing, changing or vanishing all lead to
    // the same resend.
    if (name != nullptr && std::strcmp(name, kPolicyDaemonName) == 0) {
        static_cast<PolicyDaemonLink *>(self)->notices_.send_info();
    }
}

} // namespace kesa
