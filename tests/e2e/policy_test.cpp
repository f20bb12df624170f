/*
 * Checks the system bus policy for the daemon's name as seen by an unprivileged user: any user may
 * read the transmitter's properties, but only root may own the name. The helper runs dbus-send
 * under setpriv as uid and gid 65534 with supplementary groups cleared, pointed at the handset's
 * private system bus.
 */
#include "e2e_support.h"

#include "base/run_tool.h"

namespace {

using namespace e2e;
using sim::Handset;

/* dbus-send as the unprivileged user nobody, on the handset's system bus. */
sim::ToolOutput send_as_nobody(Handset &handset, std::vector<std::string> arguments) {
    // Clearing supplementary groups keeps any group-based allow rule out of play; --print-reply
    // makes dbus-send wait for the reply.
    std::vector<std::string> argv = {"setpriv",        "--reuid=65534", "--regid=65534",
                                     "--clear-groups", "dbus-send",     "--system",
                                     "--print-reply"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    sim::Environment environment = sim::server_environment();
    // The tool must reach the handset's private bus, not the host's system bus.
    environment["DBUS_SYSTEM_BUS_ADDRESS"] = handset.system_bus().address();
    return sim::run_tool(sim::ProcessSpec{argv, environment, handset.folder(), "nobody", "/"}, 20s);
}

TEST(Policy, OnlyRootOwnsTheNameAndAnyoneMayAsk) {
    Handset handset;
    ASSERT_SERVING(handset);
    sim::ToolOutput get =
        send_as_nobody(handset, {"--dest=com.kavri.KESa", "/com/kavri/kesa/default",
                                 "org.freedesktop.DBus.Properties.Get",
                                 "string:com.kavri.KESa.Device", "string:state"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_NE(get.out.find("string \"disabled\""), std::string::npos) << get.out;

    // With the daemon stopped the name is free, so a refusal below can only come from the bus
    // policy; flag 4 asks not to be queued.
    handset.stop_daemon();
    sim::ToolOutput own = send_as_nobody(
        handset, {"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.RequestName", "string:com.kavri.KESa", "uint32:4"});
    // A non-zero exit alone could be any failure; AccessDenied in stderr ties it to the policy.
    EXPECT_NE(own.status, 0);
    EXPECT_NE(own.err.find("AccessDenied"), std::string::npos) << own.err;
    /* Root may. */
    EXPECT_TRUE(sim::request_bus_name(handset.system_bus().connection(), KESA_SERVICE_NAME));
}

} // namespace
