/*
 * Builds the component rig around a policy Transmitter. Once per program the environment starts a
 * private session bus with a temporary home for GConf. For each test, SetUp creates an emulated
 * chip and radio node, writes a calibration block, connects the settings, and starts the
 * Transmitter in region 2. SetUp then clears the recorded events and chip attributes, so a test
 * sees only its own effects. TearDown releases everything in reverse order of creation.
 */
#include "component_rig.h"

#include <fstream>

#include "bus/state_text.h"
#include "handset.h"

namespace component {

void SettingsEnvironment::SetUp() {
    home_ = std::make_unique<sim::TempDir>();
    bus_ = sim::PrivateBus::session(home_->path());
    // Set before any test creates a settings client, so that client binds to this bus and keeps
    // its data in the temporary home.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), TRUE);
    g_setenv("HOME", home_->path().c_str(), TRUE);
}

void SettingsEnvironment::TearDown() {
    bus_.reset();
    home_.reset();
}

void RecordedEvents::error_notice(const char *error_id) {
    errors.push_back(std::string(error_id) + " while " + kesa::state_text(transmitter->state()));
}

void Rig::SetUp() {
    testbed_ = std::make_unique<sim::Testbed>();
    chip_ = std::make_unique<sim::ChipDevice>(*testbed_);
    radio_ = std::make_unique<sim::RadioNode>(*testbed_);
    blox_ = std::make_unique<sim::TempDir>();
    // The calibration block goes into a fresh folder as kesa_pwl, and BLOX_DIR points start-up at
    // that folder.
    std::ofstream(blox_->path() / "kesa_pwl", std::ios::binary)
        << sim::HandsetOptions::calibration_block_with(130, 150, 140);
    g_setenv("BLOX_DIR", blox_->path().c_str(), TRUE);
    settings_ = std::make_unique<kesa::GConfSettings>();
    settings_->store_frequency(0); /* nothing stored: start-up falls back to the band start */
    chip_holder_ = std::make_unique<kesa::FixedChipHolder>(std::make_unique<kesa::HandsetChip>());
    transmitter_ = std::make_unique<kesa::Transmitter>(
        kesa::Transmitter::Drivers{*chip_holder_, *settings_}, events_, timings_);
    // Set after construction because an error notice reads this Transmitter's state.
    events_.transmitter = transmitter_.get();
    // The callback supplies region 2, whose band starts at 88100, the frequency checked next.
    ASSERT_EQ(transmitter_->start_device([] { return std::optional<uint8_t>(2); }),
              kesa::Result::done);
    ASSERT_EQ(transmitter_->state(), kesa::TransmitterState::disabled);
    ASSERT_EQ(transmitter_->frequency(), 88100u);
    // Drops what start-up announced and wrote, so tests count only their own events and tones.
    events_.clear();
    chip_->reset_all();
}

void Rig::TearDown() {
    transmitter_.reset();
    chip_holder_.reset();
    settings_.reset();
    blox_.reset();
    radio_.reset();
    chip_.reset();
    testbed_.reset();
}

std::vector<std::string> Rig::tones(bool exact) {
    std::vector<std::string> values;
    for (const char *tone : {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"}) {
        values.push_back(exact ? chip().read(tone) : chip().text(tone));
    }
    // Clearing after each read lets the next call see only values written in between.
    chip().reset_all();
    return values;
}

} // namespace component
