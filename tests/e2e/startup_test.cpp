/*
 * Starts the daemon under a simulated handset and checks how it comes up or ends. It must own its
 * bus name and export its object. It ends with status 1 and one stderr line when the name is taken
 * or the system bus is unreachable. It detaches only for a leading -d and ends itself after a
 * minute with no calls. It reads the session bus address from the working folder's file only when
 * the environment names none.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/bus_call.h"
#include "e2e_support.h"
#include "base/wait_until.h"
#include "handset.h"
#include "values.h"
#include "kesa_names.h"

namespace {

using namespace std::chrono_literals;
using sim::Handset;
using sim::HandsetOptions;

TEST(Startup, OwnsItsNameExportsItsObjectAndTellsThePolicyDaemon) {
    Handset handset;
    bool serving = handset.start_and_wait_until_serving();
    ASSERT_TRUE(serving) << handset.daemon_stderr() << " exit "
                         << handset.daemon_process()->exit_status().value_or(-1) << " out "
                         << handset.daemon_process()->stdout_text();

    // Introspection on the system bus must list the properties interface with GetAll, the device
    // interface with its Changed and Error signals, and the policy interface with info.
    sim::CallReply introspection = sim::call_and_wait(
        handset.system_bus().connection(),
        {KESA_SERVICE_NAME, KESA_OBJECT_PATH, "org.freedesktop.DBus.Introspectable", "Introspect"},
        nullptr);
    ASSERT_TRUE(introspection.ok()) << introspection.error;
    const char *xml = nullptr;
    // The &s format borrows the string from the reply, so xml is valid only while introspection
    // lives.
    g_variant_get(introspection.value.get(), "(&s)", &xml);
    for (const char *expected :
         {"org.freedesktop.DBus.Properties", "\"GetAll\"", "com.kavri.KESa.Device", "\"Changed\"",
          "\"Error\"", "com.kavri.policy", "\"info\""}) {
        EXPECT_NE(std::string(xml).find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(sim::string_value(handset.client().get("state")), "disabled");
    // The pid behind the name matches the started process, so the daemon serves without forking.
    EXPECT_EQ(handset.daemon_pid(), handset.daemon_process()->pid());
    EXPECT_EQ(handset.daemon_stderr(), "");
}

TEST(Startup, AnotherOwnerOfTheNameEndsTheDaemon) {
    Handset handset;
    // The test takes the name first, so the daemon does not become its primary owner.
    ASSERT_TRUE(sim::request_bus_name(handset.system_bus().connection(), KESA_SERVICE_NAME));
    handset.start_daemon();
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(), "kesad: ERROR: Failed to get the primary well-known name. "
                                       "(RequestName result != 1)\n");
}

TEST(Startup, UnreachableSystemBusEndsTheDaemon) {
    Handset handset;
    handset.start_daemon(
        {}, {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (handset.folder() / "no-bus").string()}});
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    // rfind from position 0 checks only a prefix, since the rest of the line carries the bus
    // error.
    EXPECT_EQ(
        handset.daemon_stderr().rfind("kesad: ERROR: Couldn't connect to the System bus (", 0), 0u)
        << handset.daemon_stderr();
}

struct DetachCase {
    const char *name;
    std::vector<std::string> arguments;
    bool detaches;
};

void PrintTo(const DetachCase &row, std::ostream *out) {
    *out << row.name;
}

class DetachArguments : public ::testing::TestWithParam<DetachCase> {};

TEST_P(DetachArguments, OnlyAFirstArgumentDashDDetaches) {
    const DetachCase &c = GetParam();
    Handset handset;
    handset.start_daemon(c.arguments);
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    // Only with -d first does the started process exit with 0 while a process with another pid
    // keeps the name.
    if (c.detaches) {
        EXPECT_EQ(handset.wait_for_daemon_exit(10s), 0);
        EXPECT_NE(handset.daemon_pid(), handset.daemon_process()->pid());
    } else {
        EXPECT_TRUE(handset.daemon_process()->running());
        EXPECT_EQ(handset.daemon_pid(), handset.daemon_process()->pid());
    }
    EXPECT_EQ(handset.daemon_stderr(), "");
}

const DetachCase kDetachRows[] = {{"dash_v", {"-v"}, false},
                                  {"dash_x_then_dash_d", {"-x", "-d"}, false},
                                  {"dash_d", {"-d"}, true}};

INSTANTIATE_TEST_SUITE_P(Startup, DetachArguments, ::testing::ValuesIn(kDetachRows), e2e::kRowName);

TEST(Startup, LeftAloneTheDaemonEndsItselfAfterAMinute) {
    HandsetOptions options;
    options.time_speedup = "+0 x20"; /* a minute of the daemon's time passes in three seconds */
    Handset handset(options);
    ASSERT_TRUE(handset.start_and_wait_until_serving()) << handset.daemon_stderr();
    // Timing starts once serving begins, and no call is made afterwards.
    auto last_call = std::chrono::steady_clock::now();
    EXPECT_EQ(handset.wait_for_daemon_exit(30s), 0) << handset.daemon_stderr();
    auto elapsed = std::chrono::steady_clock::now() - last_call;
    EXPECT_GT(elapsed, 2s); /* not before the minute of daemon time has passed */
    // After the exit no process owns the name.
    EXPECT_FALSE(handset.daemon_pid());
}

} // namespace

namespace {

/* The session bus (and with it the settings) is found through the file in the working
 * folder only when the environment does not name one. */
struct SessionBusCase {
    const char *name;
    bool address_in_environment;
    bool file_names_the_real_bus;
    std::optional<guint32> frequency; /* nullopt: the settings could not be read */
};

void PrintTo(const SessionBusCase &row, std::ostream *out) {
    *out << row.name;
}

class SessionBusSources : public ::testing::TestWithParam<SessionBusCase> {};

TEST_P(SessionBusSources, SessionBusFileFillsOnlyAMissingAddress) {
    const SessionBusCase &c = GetParam();
    HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = 95000;
    Handset handset(options);
    /* Lines are read in pieces of 99 characters: keep the address short (no guid). */
    std::string real = handset.session_bus().address();
    // Cutting at the first comma drops the guid and any further keys to keep the line short. The
    // missing-bus address names a path with nothing behind it.
    std::string address = c.file_names_the_real_bus
                              ? real.substr(0, real.find(','))
                              : "unix:path=" + (handset.folder() / "no-bus").string();
    // The written line is the address plus 28 characters (DBUS_SESSION_BUS_ADDRESS=, two quotes
    // and a newline), so adding 30 leaves a margin under 99.
    ASSERT_LT(address.size() + 30, 99u) << address;
    std::ofstream(handset.folder() / "session_bus_address.user")
        << "DBUS_SESSION_BUS_PID=1\nDBUS_SESSION_BUS_ADDRESS='" << address << "'\n";
    std::vector<std::string> unset;
    // Only with the variable unset does the daemon consult the file.
    if (!c.address_in_environment) {
        unset.push_back("DBUS_SESSION_BUS_ADDRESS");
    }
    handset.start_daemon({}, {}, unset);
    if (c.frequency) {
        ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
        EXPECT_EQ(sim::uint_value(handset.client().get("frequency")), c.frequency);
    } else {
        EXPECT_EQ(handset.wait_for_daemon_exit(30s), 1);
        EXPECT_NE(handset.daemon_stderr().find("Could not load kesa settings: "), std::string::npos)
            << handset.daemon_stderr();
    }
}

// from_the_file has no variable and the real bus in the file. environment_wins names the real bus
// in the variable and a dead one in the file, yet the stored 95000 is read. neither leaves only a
// dead address, so the settings cannot be read and start-up ends.
const SessionBusCase kSessionBusRows[] = {
    {"from_the_file", false, true, 95000},
    {"environment_wins", true, false, 95000},
    {"neither", false, false, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Startup, SessionBusSources, ::testing::ValuesIn(kSessionBusRows),
                         e2e::kRowName);

} // namespace
