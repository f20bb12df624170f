// The USB cable to a host, from power supplies emulated under umockdev with their uevents.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "base/wait_until.h"
#include "devices/power_supply.h"
#include "devices/testbed.h"
#include "monitors/mainline/power_supply_monitor.h"
#include "recording_listener.h"
#include "stderr_capture.h"
#include "uevent_witness.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using sim::PowerSupply;

// The exact line the monitor writes to standard error when it finds no USB supply; the tests count
// it to check that it is written once each time the last USB supply is gone, not once per event.
constexpr const char *kMissingLine =
    "kesad: ERROR: Unable to find a USB power supply (/sys/class/power_supply)";

class PowerSupplies : public testing::Test {
  protected:
    // The defaults make a USB supply that lists the standard USB types; passing std::nullopt
    // leaves that list out, as the Mains and PortTypeNotReported cases need. The returned
    // reference stays valid while more supplies are added, because the vector holds unique_ptrs
    // and growing it does not move the supplies.
    PowerSupply &add(const std::string &name, const std::string &type = "USB",
                     std::optional<std::string> usb_types = std::string(PowerSupply::kUsbTypes)) {
        return *supplies_.emplace_back(
            std::make_unique<PowerSupply>(testbed_, name, type, std::move(usb_types)));
    }
    // Supplies added before this call make up the first reading, which the monitor tells the
    // listener once as it starts. The witness is made after the start, so it counts only the
    // uevents that follow, and a test can wait on it when a change is expected to tell nothing.
    void start() {
        monitor_ = std::make_unique<kesa::PowerSupplyMonitor>(listener_);
        monitor_->start();
        witness_ = std::make_unique<mainline::UeventWitness>("power_supply");
    }
    // Whether the listener has been told exactly these readings (waiting for the last ones).
    testing::AssertionResult told(const Calls &expected) {
        // The monitor reacts to uevents after they happen, so the comparison is retried for up to
        // 5 s; on failure the message shows what the listener was actually told.
        if (sim::wait_until([&] { return listener_.calls == expected; }, 5s))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "told " << testing::PrintToString(listener_.calls);
    }
    // Counting matching lines, rather than comparing all of the captured text, lets other output
    // pass.
    int missing_lines() { return errors_.lines_with(kMissingLine); }

    // Members are destroyed in reverse order, so the witness and monitor go first, then the
    // listener and capture, then the supplies, and the testbed last, after every supply it
    // emulates.
    sim::Testbed testbed_;
    std::vector<std::unique_ptr<PowerSupply>> supplies_;
    mainline::StderrCapture errors_;
    mainline::RecordingListener listener_;
    std::unique_ptr<kesa::PowerSupplyMonitor> monitor_;
    std::unique_ptr<mainline::UeventWitness> witness_; // the events after the start
};

// One supply of a table row; port is "" where the supply lists no USB types.
struct Supply {
    std::string type;
    std::optional<std::string> usb_types;
    bool online;
    const char *port; // the type the driver selected
};

// connected is the expected first reading ("usb 1" or "usb 0"); reported_missing says whether the
// missing-supply line is expected once.
struct FirstReading {
    const char *name;
    std::vector<Supply> supplies;
    bool connected;
    bool reported_missing;
};

const std::optional<std::string> kUsbTypes = std::string(PowerSupply::kUsbTypes);

class SupplyFirstReadings : public PowerSupplies,
                            public testing::WithParamInterface<FirstReading> {};

// The supplies are named supply0, supply1 and so on, in row order, and are all set before the
// start.
TEST_P(SupplyFirstReadings, AreToldAtStart) {
    int index = 0;
    for (const Supply &supply : GetParam().supplies)
        add("supply" + std::to_string(index++), supply.type, supply.usb_types)
            .set_online(supply.online, supply.port);
    start();
    EXPECT_EQ(listener_.calls, Calls{GetParam().connected ? "usb 1" : "usb 0"});
    EXPECT_EQ(missing_lines(), GetParam().reported_missing ? 1 : 0) << errors_.text();
}

// Only an online USB supply on an SDP or CDP port, or one that reports no port type, counts as
// connected; DCP and Unknown do not, and one host port among chargers is enough. The missing line
// comes only with no USB supply at all (None, MainsOnly), not with an offline one.
INSTANTIATE_TEST_SUITE_P(
    Supplies, SupplyFirstReadings,
    testing::Values(
        FirstReading{"None", {}, false, true},
        FirstReading{"UsbOffline", {{"USB", kUsbTypes, false, "Unknown"}}, false, false},
        FirstReading{"HostPort", {{"USB", kUsbTypes, true, "SDP"}}, true, false},
        FirstReading{"ChargingHostPort", {{"USB", kUsbTypes, true, "CDP"}}, true, false},
        FirstReading{"DedicatedCharger", {{"USB", kUsbTypes, true, "DCP"}}, false, false},
        FirstReading{"PortNotDetected", {{"USB", kUsbTypes, true, "Unknown"}}, false, false},
        FirstReading{"PortTypeNotReported", {{"USB", std::nullopt, true, ""}}, true, false},
        FirstReading{"MainsOnly", {{"Mains", std::nullopt, true, ""}}, false, true},
        FirstReading{"ChargerAndHostPort",
                     {{"USB", kUsbTypes, true, "DCP"}, {"USB", kUsbTypes, true, "SDP"}},
                     true,
                     false},
        FirstReading{"TwoChargers",
                     {{"USB", kUsbTypes, true, "DCP"}, {"USB", kUsbTypes, true, "DCP"}},
                     false,
                     false}),
    [](const testing::TestParamInfo<FirstReading> &info) { return info.param.name; });

// Only changes are told: going offline while already not connected tells nothing, so the test
// waits for the third handled event and then checks that no call was added.
TEST_F(PowerSupplies, FollowThePortTheDriverDetects) {
    PowerSupply &usb = add("usb");
    start();
    usb.set_online(true, "SDP");
    ASSERT_TRUE(told({"usb 0", "usb 1"}));
    usb.set_online(true, "DCP");
    ASSERT_TRUE(told({"usb 0", "usb 1", "usb 0"}));
    usb.set_online(false, "Unknown");
    ASSERT_TRUE(witness_->handled(3));
    EXPECT_EQ(listener_.calls, (Calls{"usb 0", "usb 1", "usb 0"})) << "still not connected";
    usb.set_online(true, "CDP");
    EXPECT_TRUE(told({"usb 0", "usb 1", "usb 0", "usb 1"}));
}

// A Mains supply going on and off does not change the USB reading, so the witness is the only way
// to know both events were seen.
TEST_F(PowerSupplies, OtherSuppliesChangingTellNothing) {
    PowerSupply &usb = add("usb");
    PowerSupply &mains = add("ac", "Mains", std::nullopt);
    usb.set_online(true, "SDP");
    start();
    mains.set_online(true);
    mains.set_online(false);
    ASSERT_TRUE(witness_->handled(2));
    EXPECT_EQ(listener_.calls, Calls{"usb 1"});
}

// With nothing at start the reading is "usb 0" plus one missing line; a supply added later
// connects without writing the line again.
TEST_F(PowerSupplies, ASupplyAddedLaterIsFollowed) {
    start();
    EXPECT_EQ(listener_.calls, Calls{"usb 0"});
    EXPECT_EQ(errors_.text(), std::string(kMissingLine) + "\n");
    add("usb").set_online(true, "SDP");
    EXPECT_TRUE(told({"usb 0", "usb 1"}));
    EXPECT_EQ(missing_lines(), 1);
}

// Removing the host port disconnects even though the charger remains. Removing the charger then
// tells nothing, the reading being already 0, but it writes the missing line; a supply added
// afterwards connects and does not repeat it.
TEST_F(PowerSupplies, RemovedSuppliesCountAsNotConnected) {
    PowerSupply &host = add("usb-host");
    PowerSupply &charger = add("usb-charger");
    host.set_online(true, "SDP");
    charger.set_online(true, "DCP");
    start();
    host.remove();
    ASSERT_TRUE(told({"usb 1", "usb 0"}));
    EXPECT_EQ(missing_lines(), 0) << "a USB supply is left";
    charger.remove();
    ASSERT_TRUE(witness_->handled(2));
    EXPECT_EQ(listener_.calls, (Calls{"usb 1", "usb 0"}));
    EXPECT_EQ(missing_lines(), 1) << errors_.text();
    add("usb-again").set_online(true, "CDP");
    EXPECT_TRUE(told({"usb 1", "usb 0", "usb 1"}));
    EXPECT_EQ(missing_lines(), 1);
}

} // namespace
