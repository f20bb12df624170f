// Calls from the modem service's modems.
#include "base/fake_modem_manager.h"
#include "error_capture.h"
#include "base/wait_until.h"
#include "monitors/mainline/modem_call_monitor.h"
#include "monitors/mainline/modem_calls.h"
#include "recording_listener.h"
#include "system_bus_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bus_monitors {
namespace {

using Readings = std::vector<std::string>;
using sim::CallState;

// The whole line the monitor prints when the modem service is absent; tests count it through
// ErrorCapture::count to check it is printed once per absence and not again when the service
// appears.
constexpr const char *kServiceMissing = "kesad: ERROR: No modem service: taking no call "
                                        "(org.freedesktop.ModemManager1)";

// Each test gets its own fake modem service on the shared private bus; members are destroyed in
// reverse order, so the error capture outlives the monitor and service and still catches what they
// print at the end.
class CallMonitor : public ::testing::Test {
  protected:
    void TearDown() override {
        // The monitor goes before the service it follows is stopped.
        monitor.reset();
        service.stop();
    }

    void start_monitor() {
        monitor = std::make_unique<kesa::ModemCallMonitor>(listener);
        monitor->start();
        // Every start gives a first reading, even without the service; start_monitor leaves seen_
        // alone, so the next next(1) returns that reading.
        ASSERT_TRUE(listener.wait_for(1));
    }
    // Starts the service with one modem and the monitor, past its first reading.
    void start_with_modem() {
        ASSERT_TRUE(service.start());
        modem = service.add_modem();
        ASSERT_FALSE(modem.empty());
        start_monitor();
        ASSERT_EQ(next(1), Readings{"call off"});
    }
    // Waits for `count` more readings and answers those that came since the last call.
    Readings next(std::size_t count) {
        // For example, with seen_ 1 and count 2 this waits for 3 readings in all and returns
        // readings 1 and 2; anything beyond them is returned too, so an equality check also
        // catches extra readings.
        const std::size_t wanted = seen_ + count;
        EXPECT_TRUE(listener.wait_for(wanted)) << "waiting for " << count << " more";
        Readings fresh(listener.readings.begin() + static_cast<std::ptrdiff_t>(seen_),
                       listener.readings.end());
        seen_ = listener.readings.size();
        return fresh;
    }

    ErrorCapture errors;
    sim::FakeModemManager service{SystemBusEnvironment::address()};
    RecordingListener listener;
    std::unique_ptr<kesa::ModemCallMonitor> monitor;
    std::string modem;

  private:
    std::size_t seen_ = 0;
};

struct StateCase {
    CallState state;
    const char *reading;

    // Names a failing case by the state's numeric value.
    friend void PrintTo(const StateCase &state, std::ostream *out) {
        *out << "state " << static_cast<int>(state.state);
    }
};

class CallStates : public CallMonitor, public ::testing::WithParamInterface<StateCase> {};

// Each state is seen both ways a call shows it: in the listing of a new call, and as a change.
TEST_P(CallStates, ACallCountsWhileBeingSetUpRingingInProgressHeldOrWaiting) {
    start_with_modem();
    const std::string call = service.add_call(modem, GetParam().state);
    EXPECT_EQ(next(1), Readings{GetParam().reading}) << "a new call";
    // Terminating in between makes the following set a real change, so two readings come; for
    // unknown both read "call off".
    ASSERT_TRUE(service.set_call_state(call, CallState::terminated));
    ASSERT_TRUE(service.set_call_state(call, GetParam().state));
    EXPECT_EQ(next(2), (Readings{"call off", GetParam().reading})) << "a change";
}

// unknown reads as no call, every other listed state as a call; instances are named by the state's
// integer value.
INSTANTIATE_TEST_SUITE_P(States, CallStates,
                         ::testing::Values(StateCase{CallState::unknown, "call off"},
                                           StateCase{CallState::dialing, "call on"},
                                           StateCase{CallState::ringing_out, "call on"},
                                           StateCase{CallState::ringing_in, "call on"},
                                           StateCase{CallState::active, "call on"},
                                           StateCase{CallState::held, "call on"},
                                           StateCase{CallState::waiting, "call on"}),
                         [](const auto &info) {
                             return std::to_string(static_cast<int>(info.param.state));
                         });

TEST_F(CallMonitor, ACallIsFollowedFromRingingToItsEnd) {
    start_with_modem();
    const std::string call = service.add_call(modem, CallState::ringing_in);
    EXPECT_EQ(next(1), Readings{"call on"});
    ASSERT_TRUE(service.set_call_state(call, CallState::active));
    ASSERT_TRUE(service.set_call_state(call, CallState::terminated));
    EXPECT_EQ(next(2), (Readings{"call on", "call off"})) << "one reading per change";
    // Removing a call that is already terminated still gives one reading.
    ASSERT_TRUE(service.remove_call(call));
    EXPECT_EQ(next(1), Readings{"call off"});
}

TEST_F(CallMonitor, AnyCallOfAnyModemCounts) {
    start_with_modem();
    const std::string first = service.add_call(modem, CallState::active);
    EXPECT_EQ(next(1), Readings{"call on"});
    // Adding the second modem gives no reading; only its waiting call does, still "call on" while
    // the first call is active.
    const std::string second_modem = service.add_modem();
    const std::string waiting = service.add_call(second_modem, CallState::waiting);
    EXPECT_EQ(next(1), Readings{"call on"}) << "nothing for the modem itself";

    ASSERT_TRUE(service.set_call_state(first, CallState::terminated));
    EXPECT_EQ(next(1), Readings{"call on"}) << "the waiting call of the second modem";
    // Removing the second modem takes its waiting call with it, leaving no call.
    ASSERT_TRUE(service.remove_modem(second_modem));
    EXPECT_EQ(next(1), Readings{"call off"});
    ASSERT_TRUE(service.set_call_state(first, CallState::held));
    EXPECT_EQ(next(1), Readings{"call on"}) << "the first modem is still followed";
}

TEST_F(CallMonitor, AModemGainingItsVoiceInterfaceLaterIsFollowed) {
    start_with_modem();
    // The modem comes without the voice interface and gets it afterwards; neither step gives a
    // reading, only the call does.
    const std::string late = service.add_modem(false);
    ASSERT_TRUE(service.add_voice(late));
    service.add_call(late, CallState::dialing);
    EXPECT_EQ(next(1), Readings{"call on"});
}

TEST_F(CallMonitor, AMissingServiceIsNoCallUntilItComes) {
    start_monitor();
    // Without the service the first reading is no call, and the missing line is printed once.
    EXPECT_EQ(next(1), Readings{"call off"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);

    ASSERT_TRUE(service.start());
    // The service appearing gives a reading even before it has modems.
    EXPECT_EQ(next(1), Readings{"call off"}) << "its modems, none yet";
    modem = service.add_modem();
    service.add_call(modem, CallState::active);
    EXPECT_EQ(next(1), Readings{"call on"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);
}

TEST_F(CallMonitor, ARestartedServiceIsFollowedAfresh) {
    start_with_modem();
    service.add_call(modem, CallState::active);
    ASSERT_EQ(next(1), Readings{"call on"});

    // Stopping the service reads as no call and prints the missing line, once in the whole test.
    service.stop();
    EXPECT_EQ(next(1), Readings{"call off"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);
    ASSERT_TRUE(service.start());
    EXPECT_EQ(next(1), Readings{"call off"}) << "a new run without modems";
    modem = service.add_modem();
    const std::string call = service.add_call(modem, CallState::ringing_out);
    EXPECT_EQ(next(1), Readings{"call on"});
    ASSERT_TRUE(service.set_call_state(call, CallState::terminated));
    EXPECT_EQ(next(1), Readings{"call off"}) << "the new run's call is followed";
    EXPECT_EQ(errors.count(kServiceMissing), 1);
}

/* The proxies of the service's objects are made while its signals already come in: a call
 * announced before the modem's proxy existed is missing from the Calls property the proxy
 * keeps. The calls are listed from the service, not from what the proxy kept. */
TEST_F(CallMonitor, ACallTheModemsProxyMissedIsListedFromTheService) {
    ASSERT_TRUE(service.start());
    modem = service.add_modem();
    service.add_call(modem, CallState::active);
    // The test makes its own proxy chain on the system bus, which the environment points at the
    // private bus.
    kesa::ErrorSlot error;
    kesa::ObjectOwner<GDBusConnection> connection(
        g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
    ASSERT_TRUE(connection) << kesa::error_text(error.get());
    kesa::ObjectOwner<MMManager> manager(
        mm_manager_new_sync(connection.get(), G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START,
                            nullptr, error.out()));
    ASSERT_TRUE(manager) << kesa::error_text(error.get());
    kesa::ObjectOwner<GDBusObject> object(
        g_dbus_object_manager_get_object(G_DBUS_OBJECT_MANAGER(manager.get()), modem.c_str()));
    ASSERT_TRUE(object);
    kesa::ObjectOwner<MMModemVoice> voice(mm_object_get_modem_voice(MM_OBJECT(object.get())));
    ASSERT_TRUE(voice);
    // Empties the proxy's cached Calls property while the service still has the active call.
    g_dbus_proxy_set_cached_property(G_DBUS_PROXY(voice.get()), "Calls",
                                     g_variant_new_objv(nullptr, 0));

    bool told = false;
    // The callback only notes that ModemCalls reported; the bool it gets is not checked.
    kesa::ModemCalls calls(voice.get(), [&](bool) { told = true; });
    // Waits up to 10 s for a report and settled(); any_active() being true shows the call came
    // from the service, since the cached Calls list was empty.
    ASSERT_TRUE(sim::wait_until([&] { return told && calls.settled(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(calls.any_active());
}

} // namespace
} // namespace bus_monitors
