#include "daemon_catch_up.h"

#include "base/bus_call.h"
#include "kesa_names.h"

namespace simulate {

namespace {

/* A report may set off a request of the daemon to the service, whose answer sets off another:
 * a new call has the daemon list the modem's calls, then read each call object listed. One more
 * round covers a margin. */
constexpr int kRounds = 3;

constexpr const char *kBusName = "org.freedesktop.DBus";

/* The process of a connection; nothing, quietly, for one that has left the bus meanwhile (a
 * client that just ended). */
std::optional<guint32> process_of(GDBusConnection *connection, const char *unique_name) {
    sim::CallReply reply = sim::call_and_wait(
        connection, {kBusName, "/org/freedesktop/DBus", kBusName, "GetConnectionUnixProcessID"},
        g_variant_new("(s)", unique_name), G_VARIANT_TYPE("(u)"));
    if (!reply.ok()) {
        return std::nullopt;
    }
    guint32 pid = 0;
    g_variant_get(reply.value.get(), "(u)", &pid);
    return pid;
}

} // namespace

bool DaemonCatchUp::ping(const std::string &name) {
    return sim::call_and_wait(handset_.client().connection(),
                              {name.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping"}, nullptr)
        .ok();
}

std::vector<std::string> DaemonCatchUp::daemon_connections() {
    GDBusConnection *connection = handset_.client().connection();
    sim::CallReply owner = sim::call_and_wait(
        connection, {kBusName, "/org/freedesktop/DBus", kBusName, "GetNameOwner"},
        g_variant_new("(s)", KESA_SERVICE_NAME), G_VARIANT_TYPE("(s)"));
    if (!owner.ok()) {
        return {};
    }
    const gchar *owner_name = nullptr;
    g_variant_get(owner.value.get(), "(&s)", &owner_name);
    const std::optional<guint32> daemon = process_of(connection, owner_name);
    sim::CallReply names =
        sim::call_and_wait(connection, {kBusName, "/org/freedesktop/DBus", kBusName, "ListNames"},
                           nullptr, G_VARIANT_TYPE("(as)"));
    if (!daemon || !names.ok()) {
        return {};
    }
    std::vector<std::string> found = {owner_name};
    kesa::VariantOwner listed(g_variant_get_child_value(names.value.get(), 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, listed.get());
    const gchar *name = nullptr;
    while (g_variant_iter_next(&iter, "&s", &name)) {
        if (name[0] == ':' && found.front() != name && process_of(connection, name) == daemon) {
            found.emplace_back(name);
        }
    }
    return found;
}

bool DaemonCatchUp::after_report(const std::string &service) {
    const std::vector<std::string> connections = daemon_connections();
    if (connections.empty()) {
        return false;
    }
    for (int round = 0; round < kRounds; ++round) {
        if (!service.empty()) {
            ping(service);
        }
        for (auto other = connections.begin() + 1; other != connections.end(); ++other) {
            ping(*other);
        }
        if (!ping(connections.front()) || !ping(connections.front())) {
            return false;
        }
    }
    return true;
}

} // namespace simulate
