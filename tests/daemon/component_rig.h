// A transmitter policy in process, on an emulated chip and radio node, with real GConf.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"
#include "devices/chip_device.h"
#include "devices/radio_node.h"
#include "devices/testbed.h"
#include "drivers/fixed_chip_holder.h"
#include "drivers/handset/gconf_settings.h"
#include "drivers/handset/handset_chip.h"
#include "policy/transmitter.h"

namespace component {

using namespace std::chrono_literals;

// One session bus with gconfd for the whole test program: the settings client of a process
// is a singleton bound to the bus it first met.
class SettingsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

  private:
    std::unique_ptr<sim::TempDir> home_;
    std::unique_ptr<sim::PrivateBus> bus_;
};

// What the policy told the layers above, in order.
class RecordedEvents final : public kesa::TransmitterEvents {
  public:
    void error_notice(const char *error_id) override;
    void state_announcement() override { ++announcements; }
    void resume_window_closed() override { ++windows_closed; }

    std::vector<std::string> errors; // "id while <state>"
    int announcements = 0;
    int windows_closed = 0;
    const kesa::Transmitter *transmitter = nullptr; // whose state an error notice meets

    void clear() {
        errors.clear();
        announcements = windows_closed = 0;
    }
};

// Short timers, so that a test sees them fire: the auto-off ends before the resume window.
inline constexpr kesa::TransmitterTimings kQuickTimings{std::chrono::milliseconds(150),
                                                        std::chrono::milliseconds(300)};

// A transmitter that start-up left "disabled" in region 2 (88100..107900 kHz, step 100) with
// a calibrated power of 150, its radio node open and its settings client connected.
class Rig : public ::testing::Test {
  protected:
    explicit Rig(kesa::TransmitterTimings timings = {}) : timings_(timings) {}
    void SetUp() override;
    void TearDown() override;

    kesa::Transmitter &tx() { return *transmitter_; }
    RecordedEvents &events() { return events_; }
    sim::ChipDevice &chip() { return *chip_; }
    sim::RadioNode &radio() { return *radio_; }
    sim::Testbed &testbed() { return *testbed_; }
    kesa::SettingsStore &settings() { return *settings_; }

    // The four tone attributes as the chip reads them (up to the NUL), or their exact bytes;
    // the attributes are emptied afterwards.
    std::vector<std::string> tones(bool exact = false);
    // Waits (running the main loop) until the predicate holds; false after the deadline.
    static bool eventually(const std::function<bool()> &predicate,
                           std::chrono::milliseconds deadline = 5s) {
        return sim::wait_until(predicate, deadline);
    }

    const std::vector<std::string> chirp_tones = {"1760", "6750", "2000", "50"};
    const std::vector<std::string> silent_tones = {"0", "0", "0", "0"};

  private:
    kesa::TransmitterTimings timings_;
    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::ChipDevice> chip_;
    std::unique_ptr<sim::RadioNode> radio_;
    std::unique_ptr<sim::TempDir> blox_;
    std::unique_ptr<kesa::FixedChipHolder> chip_holder_;
    std::unique_ptr<kesa::GConfSettings> settings_;
    RecordedEvents events_;
    std::unique_ptr<kesa::Transmitter> transmitter_;
};

// The same with the short timers.
class QuickRig : public Rig {
  protected:
    QuickRig() : Rig(kQuickTimings) {}
};

} // namespace component
