// Offline mode, from radio switches emulated under umockdev with their uevents.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/wait_until.h"
#include "devices/radio_switch.h"
#include "devices/testbed.h"
#include "monitors/mainline/radio_switch_monitor.h"
#include "recording_listener.h"
#include "stderr_capture.h"
#include "uevent_witness.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using sim::RadioSwitch;

// The exact line written when no radio switch exists; the tests count how often it appears.
constexpr const char *kMissingLine =
    "kesad: ERROR: Unable to find a radio switch (/sys/class/rfkill)";

class RadioSwitches : public testing::Test {
  protected:
    // next_index_ only counts up, so each switch gets an index no earlier switch had, even after
    // removals.
    RadioSwitch &add(const std::string &type = "wlan") {
        unsigned index = next_index_++;
        return *switches_.emplace_back(std::make_unique<RadioSwitch>(testbed_, index, type));
    }
    // Switches added before this call form the first reading; the witness is made afterwards so it
    // counts only later uevents.
    void start() {
        monitor_ = std::make_unique<kesa::RadioSwitchMonitor>(listener_);
        monitor_->start();
        witness_ = std::make_unique<mainline::UeventWitness>("rfkill");
    }
    // Whether the listener has been told exactly these readings (waiting for the last ones).
    testing::AssertionResult told(const Calls &expected) {
        // The monitor reacts to uevents after they arrive, so the comparison is retried for up to
        // 5 s.
        if (sim::wait_until([&] { return listener_.calls == expected; }, 5s))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "told " << testing::PrintToString(listener_.calls);
    }
    int missing_lines() { return errors_.lines_with(kMissingLine); }

    // Reverse destruction order removes the witness and monitor before the switches, and the
    // testbed last.
    sim::Testbed testbed_;
    std::vector<std::unique_ptr<RadioSwitch>> switches_;
    unsigned next_index_ = 0;
    mainline::StderrCapture errors_;
    mainline::RecordingListener listener_;
    std::unique_ptr<kesa::RadioSwitchMonitor> monitor_;
    std::unique_ptr<mainline::UeventWitness> witness_; // the events after the start
};

// The switches at start, each blocked by software and by hardware or not.
struct Blocks {
    // soft is the software block, hard the hardware block; either one blocks the switch.
    bool soft;
    bool hard;
};

struct FirstReading {
    const char *name;
    std::vector<Blocks> switches;
    bool offline;
};

// Lets gtest print a case by its name when an expectation fails.
std::ostream &operator<<(std::ostream &out, const FirstReading &reading) {
    return out << reading.name;
}

class SwitchFirstReadings : public RadioSwitches,
                            public testing::WithParamInterface<FirstReading> {};

// Each switch is added unblocked and then given the row's blocks before the start.
TEST_P(SwitchFirstReadings, AreToldAtStart) {
    for (const Blocks &blocks : GetParam().switches)
        add().block(blocks.soft, blocks.hard);
    start();
    EXPECT_EQ(listener_.calls, Calls{GetParam().offline ? "offline 1" : "offline 0"});
    EXPECT_EQ(missing_lines(), GetParam().switches.empty() ? 1 : 0) << errors_.text();
}

// Offline only when every switch is blocked, either way; a single unblocked switch keeps the
// device online, and no switch at all reads as online with the missing line.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchFirstReadings,
    testing::Values(FirstReading{"None", {}, false},
                    FirstReading{"OneUnblocked", {{false, false}}, false},
                    FirstReading{"OneBlockedBySoftware", {{true, false}}, true},
                    FirstReading{"OneBlockedByHardware", {{false, true}}, true},
                    FirstReading{"SomeBlocked", {{true, false}, {false, false}}, false},
                    FirstReading{"AllBlockedEitherWay", {{true, false}, {false, true}}, true}),
    [](const testing::TestParamInfo<FirstReading> &info) { return info.param.name; });

// One blocked switch of two tells nothing, and changing how an already blocked switch is blocked
// tells nothing either, so the test waits on the witness before checking that no call was added.
TEST_F(RadioSwitches, OfflineWhileEverySwitchIsBlocked) {
    RadioSwitch &wlan = add("wlan");
    RadioSwitch &bluetooth = add("bluetooth");
    start();
    wlan.block(true);
    ASSERT_TRUE(witness_->handled(1));
    EXPECT_EQ(listener_.calls, Calls{"offline 0"}) << "one of two blocked";
    bluetooth.block(false, true);
    ASSERT_TRUE(told({"offline 0", "offline 1"}));
    bluetooth.block(true, false);
    ASSERT_TRUE(witness_->handled(2));
    EXPECT_EQ(listener_.calls, (Calls{"offline 0", "offline 1"})) << "blocked the other way";
    wlan.unblock();
    EXPECT_TRUE(told({"offline 0", "offline 1", "offline 0"}));
}

// Adding an unblocked switch ends offline mode and removing it starts it again. Removing the last
// switch reads as online and writes the missing line once; a switch added later is followed
// without repeating that line.
TEST_F(RadioSwitches, SwitchesAddedLaterAndRemovedAreFollowed) {
    add("wlan").block(true);
    start();
    RadioSwitch &wwan = add("wwan"); // unblocked
    ASSERT_TRUE(told({"offline 1", "offline 0"}));
    wwan.remove();
    ASSERT_TRUE(told({"offline 1", "offline 0", "offline 1"}));
    EXPECT_EQ(missing_lines(), 0);
    switches_.front()->remove();
    ASSERT_TRUE(told({"offline 1", "offline 0", "offline 1", "offline 0"}));
    EXPECT_EQ(missing_lines(), 1) << "no switch is left";
    add("bluetooth").block(true);
    EXPECT_TRUE(told({"offline 1", "offline 0", "offline 1", "offline 0", "offline 1"}));
    EXPECT_EQ(missing_lines(), 1);
}

} // namespace
