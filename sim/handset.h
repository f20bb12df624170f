// The simulated handset: every platform part the daemon needs, composed around the real kesad.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bus_recorder.h"
#include "daemon_activation.h"
#include "mainline_platform.h"
#include "platform_hands.h"
#include "base/environment.h"
#include "base/fake_battery.h"
#include "base/fake_hal.h"
#include "base/fake_mode_control.h"
#include "base/fake_policy_daemon.h"
#include "base/fake_system_info.h"
#include "base/gconf_store.h"
#include "base/private_bus.h"
#include "base/process.h"
#include "base/pulse_server.h"
#include "base/temp_dir.h"
#include "devices/chip_device.h"
#include "devices/radio_node.h"
#include "devices/sound_card.h"
#include "devices/testbed.h"
#include "devices/usb_supply.h"
#include "devices/v4l2_modulator.h"

namespace sim {

// The transmitter chip the handset carries.
enum class Chip {
    handset, // the handset's own chip: its I2C device with attribute files, and the radio node
    v4l2,    // a kernel V4L2 FM modulator on the radio node; no I2C device
};

// The platform the handset's daemon runs on, and so where it reads its facts and keeps its
// settings.
enum class Profile {
    handset,  // the handset's own services (HAL, mode control, battery, SystemInfo) and GConf
    mainline, // a current distribution: a V4L2 modulator, the sound card's jack control, a USB
              // power supply, radio switches, UPower, ModemManager, polkit and a state file
};

// What the handset looks like when the daemon starts. The defaults give an ordinary handset:
// its own chip, region 2 (88100..107900 kHz in steps of 100), calibrated power 150 for its
// standard, the radio node at index 0, device mode "normal", nothing in the jack, USB idle, no
// USB supply ("0"), a sound card with the "KESA Function" element (item 0), a running audio
// server.
//
// With Profile::mainline the chip is always a V4L2 modulator, and the handset's own services
// (HAL, mode control, battery, SystemInfo) and its USB supply attribute are left out, so the
// options for them do not apply; the region is the configuration's. The platform instead has
// what MainlinePlatform lists (the daemon reads its sound folder for /proc/asound), and the
// sound card a "Headphone Jack" control. Its uevents
// reach the daemon only when the test process runs under umockdev's preload (link
// kesa_sim_umockdev_main); the constructor refuses otherwise.
struct HandsetOptions {
    Profile profile = Profile::handset;
    Chip chip = Chip::handset;
    int radio_index = 0;           // 0, 1, or -1: no node
    std::uint32_t tuner_flags = 0; // VIDIOCGTUNER's flags (the handset's chip)
    // The V4L2 modulator's driver shape, range, controls and failures
    // (ModulatorOptions::shaped() for another driver's shape).
    ModulatorOptions modulator;
    std::optional<std::vector<std::uint8_t>> region = std::vector<std::uint8_t>{2}; // absent
    bool region_query_fails = false;
    std::optional<std::string> calibration_block = default_calibration_block();
    bool mode_control = true;
    std::string device_mode = "normal";
    bool mode_query_fails = false;
    std::vector<std::string> jack_types;
    std::string usb_mode = "b_idle";
    std::optional<std::string> vbus = "0\n"; // the USB supply; nullopt: no attribute
    SoundCard::Kind sound_card = SoundCard::Kind::function_element;
    // The audio server runs from the start; with Profile::mainline only where the configuration
    // has the daemon hear it ([sound-card] audio-source=audio-server).
    bool audio_server = true;
    // libfaketime's rate for the daemon's clocks, e.g. "+0 x10"; empty: real time.
    std::string time_speedup;
    std::map<std::string, int> gconf_ints;   // seeded before the daemon starts
    std::map<std::string, bool> gconf_bools; // seeded before the daemon starts
    // The system bus starts the daemon itself on the first call to its name, from the
    // activation file that the build generates (see DaemonActivation), with the environment
    // start_daemon() would give it. start_daemon() still works alongside.
    bool activatable = false;
    // Policy rules added to the system bus's configuration (inside <busconfig>), e.g. to let
    // another service own a name.
    std::string system_bus_config;
    // Lines appended to the kesad.conf the handset writes (which names the profile), e.g.
    // "[audio-server]\nsink=sink.other\n". With the handset chip and profile and no lines, no
    // file is written.
    std::string configuration;
    // Mainline: polkit's stand-in on the system bus, allowing the transmitter's control action.
    bool polkit = true;

    // Power levels 130 (fcc), 150 (etsi) and 140 (anfr).
    static std::string calibration_block_with(std::uint32_t fcc, std::uint32_t etsi,
                                              std::uint32_t anfr);
    static std::string default_calibration_block() { return calibration_block_with(130, 150, 140); }
};

class Handset {
  public:
    // Brings up buses, GConf, devices, services and the audio server; the daemon is not
    // started yet. Throws std::runtime_error when a part cannot be started.
    explicit Handset(HandsetOptions options = {});
    ~Handset();
    Handset(const Handset &) = delete;
    Handset &operator=(const Handset &) = delete;

    // Starts kesad under umockdev-wrapper with the handset's environment, changed by overrides
    // and without the variables named in unset. A daemon started before is ended first.
    // Whenever a daemon has ended (here or when the handset goes), its standard error is
    // checked for sanitizer reports (see base/sanitizer_report.h).
    void start_daemon(std::vector<std::string> arguments = {}, const Environment &overrides = {},
                      const std::vector<std::string> &unset = {});
    // Starts the daemon and waits until it answers on the bus; false when it did not.
    bool
    start_and_wait_until_serving(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Waits until "com.kavri.KESa" has an owner and the object answers a Get.
    bool wait_until_serving(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Waits for the daemon process that start_daemon() started to end; its exit status.
    // Throws std::logic_error when none was started.
    std::optional<int> wait_for_daemon_exit(std::chrono::milliseconds deadline);
    // Ends the daemon (SIGTERM), also when it detached, and every instance the bus activated;
    // no-op when none is running.
    void stop_daemon();
    // The pid of the process owning "com.kavri.KESa", if any.
    std::optional<pid_t> daemon_pid();
    // The standard error of the daemon start_daemon() started; when none was, that of the
    // instances the bus activated, one after the other.
    std::string daemon_stderr() const;
    Process *daemon_process() { return daemon_.get(); }

    BusRecorder &client() { return *recorder_; }
    GConfStore &gconf() { return *gconf_; }
    // The handset's chip and its radio node; only with Chip::handset (and a node).
    ChipDevice &chip() { return *chip_; }
    RadioNode &radio() { return *radio_; }
    // The V4L2 modulator on the radio node; only with Chip::v4l2 and a node.
    V4l2Modulator &modulator() { return *modulators_.at(options_.radio_index); }
    // The modulator at /dev/radio<index>, plugged in at start or later (also once pulled out);
    // std::out_of_range when there is none.
    V4l2Modulator &modulator(int index) { return *modulators_.at(index); }
    // A V4L2 modulator plugged in at /dev/radio<index>, announced with "add" as it is added.
    // std::logic_error for an index that had a modulator before: umockdev 0.17.16 cannot make
    // a device node again at a path it made once in the testbed.
    V4l2Modulator &plug_modulator(int index, ModulatorOptions options = {});
    // The plugged-in modulator of the lowest index (the one a daemon takes first); nullptr
    // when none is plugged in.
    V4l2Modulator *first_plugged_modulator();
    // The modulator at the index is pulled out (see V4l2Modulator::unplug()).
    void unplug_modulator(int index) { modulator(index).unplug(); }
    SoundCard &sound_card() { return *sound_card_; }
    // The handset profile's USB supply attribute and services; only with Profile::handset.
    UsbSupply &usb_supply() { return *usb_supply_; }
    FakeHal &hal() { return *hal_; }
    FakeModeControl &mode_control() { return *mode_control_; }
    FakeBattery &battery() { return *battery_; }
    FakeSystemInfo &system_info() { return *system_info_; }
    FakePolicyDaemon &policy() { return *policy_; }
    // The facts both profiles share, each changed where the profile's daemon reads it.
    PlatformHands &hands() { return *hands_; }
    // The mainline profile's parts; only with Profile::mainline (polkit() only with
    // HandsetOptions::polkit). A radio switch that a test removes is to be erased from
    // radio_switches() as well.
    MainlinePlatform &mainline() { return *mainline_; }
    AsoundFolder &asound() { return mainline_->asound(); }
    PowerSupply &power_supply() { return mainline_->power_supply(); }
    std::vector<std::unique_ptr<RadioSwitch>> &radio_switches() {
        return mainline_->radio_switches();
    }
    FakeUpower &upower() { return mainline_->upower(); }
    FakeModemManager &modem_manager() { return mainline_->modem_manager(); }
    FakePolkit &polkit() { return mainline_->polkit(); }
    // The sound card's controls the configuration names: the jack control ("Headphone Jack"
    // unless configured) and the routing element (none unless configured).
    const std::string &jack_control() const { return jack_control_; }
    const std::optional<std::string> &routing_element() const { return routing_element_; }
    // The audio server; in the mainline profile started only when the daemon hears it.
    PulseServer &audio() { return *pulse_; }
    PrivateBus &system_bus() { return *system_bus_; }
    PrivateBus &session_bus() { return *session_bus_; }
    Testbed &testbed() { return *testbed_; }
    // The bus activation of the daemon; only with HandsetOptions::activatable.
    DaemonActivation &activation() { return *activation_; }

    // Bus addresses and HOME for another client of the handset (a shell, a tool).
    Environment client_environment() const;
    // The environment kesad runs with.
    Environment daemon_environment() const;
    const std::filesystem::path &folder() const { return folder_.path(); }
    const HandsetOptions &options() const { return options_; }

  private:
    void start_devices();
    void start_services();
    void start_handset_services();
    void read_card_controls();
    void seed_settings();
    void write_calibration_block();
    void write_configuration();
    // Hands an ended daemon's standard error to the sanitizer-report check.
    void check_daemon_output();

    HandsetOptions options_;
    TempDir folder_;
    std::unique_ptr<DaemonActivation> activation_;
    std::unique_ptr<PrivateBus> system_bus_;
    std::unique_ptr<PrivateBus> session_bus_;
    std::unique_ptr<GConfStore> gconf_;
    std::unique_ptr<Testbed> testbed_;
    std::unique_ptr<ChipDevice> chip_;
    std::unique_ptr<UsbSupply> usb_supply_;
    std::unique_ptr<RadioNode> radio_;
    std::map<int, std::unique_ptr<V4l2Modulator>> modulators_;
    std::unique_ptr<SoundCard> sound_card_;
    std::unique_ptr<FakeHal> hal_;
    std::unique_ptr<FakeModeControl> mode_control_;
    std::unique_ptr<FakeBattery> battery_;
    std::unique_ptr<FakeSystemInfo> system_info_;
    std::unique_ptr<FakePolicyDaemon> policy_;
    std::unique_ptr<PulseServer> pulse_;
    std::unique_ptr<MainlinePlatform> mainline_;
    std::string jack_control_;
    std::optional<std::string> routing_element_;
    bool hears_audio_server_ = false; // mainline: [sound-card] audio-source=audio-server
    std::unique_ptr<PlatformHands> hands_;
    std::unique_ptr<BusRecorder> recorder_;
    std::unique_ptr<Process> daemon_;
    bool detaching_ = false;
};

} // namespace sim
