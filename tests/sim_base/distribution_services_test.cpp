// The stand-ins for the services of a current distribution, checked with the services' own
// command-line clients, which read them through the services' client libraries.
#include "base/bus_call.h"
#include "base/environment.h"
#include "base/fake_modem_manager.h"
#include "base/fake_polkit.h"
#include "base/fake_upower.h"
#include "base/private_bus.h"
#include "base/run_tool.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <string>
#include <vector>

namespace sim {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives each test a private system bus whose policies live in a temporary directory, removed with
// the fixture.
class DistributionServices : public ::testing::Test {
  protected:
    // Runs a client of the private system bus; its output, or its error when it failed.
    ToolOutput client(std::vector<std::string> argv) {
        // The tools get the server environment with the system bus address pointed at the private
        // bus, so their client libraries talk to it and not to the host's bus; each run is limited
        // to 30 s.
        Environment environment = server_environment();
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = bus->address();
        return run_tool({.argv = std::move(argv),
                         .environment = environment,
                         .log_dir = logs.path(),
                         .log_name = {},
                         .working_dir = {}},
                        30s);
    }
    // Returns only standard output and ignores the exit status; callers match substrings of it.
    std::string upower(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "upower");
        return client(std::move(arguments)).out;
    }
    std::string mmcli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "mmcli");
        const ToolOutput output = client(std::move(arguments));
        // On failure the text becomes "error: " plus standard error, which is what the tests match
        // with HasSubstr("error").
        return output.status == 0 ? output.out : "error: " + output.err;
    }

    // Declared before bus, so the policy directory exists when the bus is created from its path.
    TempDir policies;
    TempDir logs;
    std::unique_ptr<PrivateBus> bus = PrivateBus::system(policies.path());
};

TEST_F(DistributionServices, PowerServiceShowsLinePowerAsItsClientReadsIt) {
    FakeUpower upower_service(bus->address());
    ASSERT_TRUE(upower_service.start());
    // The line power device's path is built from its name, "AC" giving ".../line_power_AC".
    const std::string mains = upower_service.add_line_power("AC", true);
    ASSERT_EQ(mains, "/org/freedesktop/UPower/devices/line_power_AC");
    const std::string battery = upower_service.add_battery("BAT0");
    ASSERT_FALSE(battery.empty());

    const std::string shown = upower({"-i", mains});
    EXPECT_THAT(shown, HasSubstr("line-power"));
    // The spacing matches how upower aligns its field values.
    EXPECT_THAT(shown, HasSubstr("online:              yes"));
    EXPECT_THAT(upower({"-i", battery}), HasSubstr("battery"));
    EXPECT_THAT(upower({"-e"}), HasSubstr(mains));

    // The change of the online flag must show in a fresh upower reading, and removal must drop the
    // path from the listing while the battery stays.
    ASSERT_TRUE(upower_service.set_online(mains, false));
    EXPECT_THAT(upower({"-i", mains}), HasSubstr("online:              no"));
    ASSERT_TRUE(upower_service.remove_device(mains));
    EXPECT_THAT(upower({"-e"}), Not(HasSubstr(mains)));
    EXPECT_THAT(upower({"-e"}), HasSubstr(battery));

    // Once stopped, no devices are listed; once restarted, the service begins empty rather than
    // restoring earlier devices.
    upower_service.stop();
    EXPECT_THAT(upower({"-e"}), Not(HasSubstr(battery)));
    ASSERT_TRUE(upower_service.start());
    EXPECT_THAT(upower({"-e"}), Not(HasSubstr(battery))) << "a new run starts without devices";
}

TEST_F(DistributionServices, ModemServiceListsModemsAndTheirCallsAsItsClientReadsThem) {
    FakeModemManager modems(bus->address());
    // Before start nothing answers on the bus, so mmcli fails.
    EXPECT_THAT(mmcli({"-L"}), HasSubstr("error"));
    ASSERT_TRUE(modems.start());
    EXPECT_THAT(mmcli({"-L"}), HasSubstr("No modems were found"));

    // The first modem and the first call are both numbered 0, which is why "-m 0" selects this
    // modem below.
    const std::string modem = modems.add_modem();
    ASSERT_EQ(modem, "/org/freedesktop/ModemManager1/Modem/0");
    const std::string call = modems.add_call(modem, CallState::ringing_out);
    ASSERT_EQ(call, "/org/freedesktop/ModemManager1/Call/0");
    const std::string listing = mmcli({"-L"});
    EXPECT_THAT(listing, HasSubstr(modem + " [Simulated] Voice modem 0"));
    EXPECT_THAT(listing, Not(HasSubstr("Call"))) << "calls are not modems";
    EXPECT_THAT(mmcli({"-m", "0", "--voice-list-calls"}),
                HasSubstr(call + " outgoing (ringing-out)"));

    // A state change of the call shows in a direct query of the call's path.
    ASSERT_TRUE(modems.set_call_state(call, CallState::active));
    EXPECT_THAT(mmcli({"-o", call}), HasSubstr("state: active"));
    ASSERT_TRUE(modems.remove_call(call));
    EXPECT_THAT(mmcli({"-m", "0", "--voice-list-calls"}), HasSubstr("No calls were found"));

    // Added without a voice interface, this second modem is number 1; listing its calls fails
    // until add_voice gives it one.
    const std::string second = modems.add_modem(false);
    EXPECT_THAT(mmcli({"-m", "1", "--voice-list-calls"}), HasSubstr("error"))
        << "no voice interface";
    ASSERT_TRUE(modems.add_voice(second));
    EXPECT_THAT(mmcli({"-m", "1", "--voice-list-calls"}), HasSubstr("No calls were found"));
    ASSERT_TRUE(modems.remove_modem(modem));
    EXPECT_THAT(mmcli({"-L"}), Not(HasSubstr(modem + " ")));

    // Stopping the service makes mmcli fail again, as before start.
    modems.stop();
    EXPECT_THAT(mmcli({"-L"}), HasSubstr("error"));
}

// pkcheck asks the authorization service through its client library, as a daemon does.
TEST_F(DistributionServices, AuthorizationServiceAnswersTheControlActionAsItsClientAsks) {
    FakePolkit polkit(bus->address());
    ASSERT_TRUE(polkit.start());
    // The subject is this test process, identified by its pid.
    const std::string pid = std::to_string(getpid());
    auto check = [&] {
        return client({"pkcheck", "--action-id", FakePolkit::kControlAction, "--process", pid})
            .status;
    };
    // A fresh service refuses the action, and allow() switches the answer both ways.
    EXPECT_NE(check(), 0) << "nothing is allowed at start";
    ASSERT_TRUE(polkit.allow(true));
    EXPECT_EQ(check(), 0);
    ASSERT_TRUE(polkit.allow(false));
    EXPECT_NE(check(), 0);

    /* A held check is answered once released. */
    ASSERT_TRUE(polkit.allow(true));
    // While hanging, incoming checks are held without an answer; none is held yet.
    ASSERT_TRUE(polkit.hang(true));
    EXPECT_FALSE(polkit.has_hanging_calls());
    // A raw CheckAuthorization call with a unix-process subject (start-time 0), the action, empty
    // details, flags 0 and an empty cancellation id; it has no callback, so the test never waits
    // for the held reply.
    auto call = open_bus_connection(bus->address());
    GVariant *subject = g_variant_new_parsed(
        "(('unix-process', {'pid': <%u>, 'start-time': <%t>}), %s, @a{ss} {}, %u, '')",
        static_cast<guint32>(getpid()), guint64{0}, FakePolkit::kControlAction, guint32{0});
    g_dbus_connection_call(call.get(), FakePolkit::kBusName, FakePolkit::kPath,
                           FakePolkit::kInterface, "CheckAuthorization", subject, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // Waits until the service holds the call, then releases it so it is answered.
    ASSERT_TRUE(wait_until([&] { return polkit.has_hanging_calls(); }, 10s));
    ASSERT_TRUE(polkit.release_hanging_calls());
    EXPECT_FALSE(polkit.has_hanging_calls());
    // With holding turned off and the action still allowed, pkcheck succeeds again.
    ASSERT_TRUE(polkit.hang(false));
    EXPECT_EQ(check(), 0);
}

} // namespace
} // namespace sim
