/*
 * Asks the session bus daemon once, synchronously, for the agent's name without queueing, and maps
 * the daemon's numeric answer onto a Claim. Primary owner becomes ours and an existing owner
 * becomes already_held. A failed call, or any other answer, is reported in one line and becomes
 * failed.
 */
#include "single_instance.h"

#include <string>

#include "glib_owners.h"
#include "report.h"

namespace kesasession {

namespace {

// RequestName: GIO's flag for not queueing, and the answers the bus daemon gives.
constexpr guint32 kDoNotQueue = G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kExists = 3;

} // namespace

Claim claim_session_name(GDBusConnection *bus) {
    kesa::ErrorSlot error;
    // The timeout of -1 takes the connection's default. The reply is checked against "(u)", so the
    // g_variant_get below can read exactly one unsigned integer.
    const kesa::VariantOwner reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kSessionAgentName, kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
    if (!reply) {
        report(std::string("cannot own the name ") + kSessionAgentName +
               " on the session bus: " + kesa::error_text(error.get()));
        return Claim::failed;
    }
    guint32 answer = 0;
    g_variant_get(reply.get(), "(u)", &answer);
    if (answer == kPrimaryOwner) {
        return Claim::ours;
    }
    if (answer == kExists) {
        return Claim::already_held;
    }
    // Any answer other than the two above is reported with its number and counts as failed.
    report(std::string("the session bus answered ") + std::to_string(answer) +
           " when asked for the name " + kSessionAgentName);
    return Claim::failed;
}

} // namespace kesasession
