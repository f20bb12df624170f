/*
 * Checks how PrivateBus sets up its buses. On the system bus: which names can be owned with and
 * without a policy folder, the permissions of the socket folder, and calls made by another user.
 * On the session bus: the environment its daemon passes on, and that any name can be owned.
 * `try_to_own` makes each attempt on a fresh connection, so attempts never see each other's names.
 */
#include "base/bus_call.h"
#include "base/private_bus.h"
#include "base/run_tool.h"
#include "base/temp_dir.h"
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

namespace sim {
namespace {

using namespace std::chrono_literals;

constexpr const char *kDaemonName = "com.kavri.KESa";

// Asks the bus for `name` on a connection of its own; answers the bus's error name, or
// "granted".
std::string try_to_own(const PrivateBus &bus, const std::string &name) {
    const auto connection = open_bus_connection(bus.address());
    // The D-Bus RequestName flag 4 means do-not-queue, so an unavailable name is answered straight
    // away instead of leaving the caller waiting in a queue.
    const CallReply reply = call_and_wait(
        connection.get(),
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName"},
        g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"));
    // Closing the connection releases any name it got, so later attempts on the same bus start
    // from scratch.
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    if (!reply.ok()) {
        return reply.error_name;
    }
    guint32 result = 0;
    g_variant_get(reply.value.get(), "(u)", &result);
    // A reply of 1 means primary owner. Any other reply, for example 3 when the name is already
    // owned, is shown as "answer 3".
    return result == 1 ? "granted" : "answer " + std::to_string(result);
}

TEST(SystemBus, OwningTheDaemonsNameNeedsAPolicyFile) {
    const TempDir empty_policies;
    const auto bus = PrivateBus::system(empty_policies.path());
    EXPECT_EQ(try_to_own(*bus, kDaemonName), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(try_to_own(*bus, "com.kavri.Unlisted"), "org.freedesktop.DBus.Error.AccessDenied");
    // The platform names can be owned even with an empty policy folder.
    for (const char *platform_name : PrivateBus::kPlatformNames) {
        EXPECT_EQ(try_to_own(*bus, platform_name), "granted") << platform_name;
    }

    const TempDir policies;
    write_text_file(policies.path() / "daemon.conf",
                    "<busconfig><policy user=\"root\"><allow own=\"com.kavri.KESa\"/></policy>"
                    "</busconfig>\n");
    // Only the .conf file is read; this rule would grant the name, yet the bus still refuses it.
    write_text_file(policies.path() / "ignored.txt",
                    "<busconfig><policy user=\"root\"><allow own=\"com.kavri.Unlisted\"/>"
                    "</policy></busconfig>\n");
    const auto bus_with_policy = PrivateBus::system(policies.path());
    EXPECT_EQ(try_to_own(*bus_with_policy, kDaemonName), "granted");
    EXPECT_EQ(try_to_own(*bus_with_policy, "com.kavri.Unlisted"),
              "org.freedesktop.DBus.Error.AccessDenied");
}

TEST(SystemBus, OtherUsersCanConnectButNotCallUnlistedServices) {
    const TempDir policies;
    const auto bus = PrivateBus::system(policies.path());
    struct stat socket_dir {};
    ASSERT_EQ(stat(bus->socket_dir().c_str(), &socket_dir), 0);
    // Read and search for everyone, so another user can reach the socket without being able to
    // change the folder.
    EXPECT_EQ(socket_dir.st_mode & 0777, 0755u);

    const TempDir logs;
    const auto as_nobody = [&](const std::string &destination) {
        // `setpriv` drops to uid and gid 65534 with no supplementary groups before running
        // `dbus-send`, so the call arrives from a user other than root.
        return run_tool(
            {.argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "dbus-send",
                      "--bus=" + bus->address(), "--print-reply", "--dest=" + destination,
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
             .environment = server_environment(),
             .log_dir = logs.path(),
             .log_name = "dbus-send",
             .working_dir = "/"},
            10s);
    };
    // The bus daemon's own interface is open to this user, which proves that connecting works.
    const ToolOutput bus_daemon = as_nobody("org.freedesktop.DBus");
    EXPECT_EQ(bus_daemon.status, 0) << bus_daemon.err;

    // Owned by root, but calls to it are allowed for root only.
    const auto owner = open_bus_connection(bus->address());
    ASSERT_TRUE(request_bus_name(owner.get(), "com.kavri.Test"));
    const ToolOutput platform = as_nobody("com.kavri.Test");
    // A non-zero status alone could mean the connection failed; the AccessDenied text shows the
    // policy refused the call.
    EXPECT_NE(platform.status, 0);
    EXPECT_NE(platform.err.find("AccessDenied"), std::string::npos) << platform.err;
}

TEST(SessionBus, ChildrenOfTheBusGetItsHomeAndAddress) {
    const TempDir home;
    const auto bus = PrivateBus::session(home.path());
    // The bus daemon's environ is what the services it starts inherit.
    const auto environment =
        read_text_file("/proc/" + std::to_string(bus->daemon().pid()) + "/environ");
    EXPECT_NE(environment.find("HOME=" + home.path().string() + '\0'), std::string::npos);
    EXPECT_NE(environment.find("DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                               (bus->socket_dir() / "session_bus_socket").string()),
              std::string::npos);
    // LD_PRELOAD must not be passed on to the daemon or its children.
    EXPECT_EQ(environment.find("LD_PRELOAD="), std::string::npos);
    EXPECT_TRUE(bus->home_dir() == home.path());
    EXPECT_EQ(try_to_own(*bus, "com.kavri.Anything"), "granted");
}

} // namespace
} // namespace sim
