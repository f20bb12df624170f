/*
 * Builds a simulated handset around the real kesad and runs the daemon in it. The constructor lays
 * out a temporary folder, the private buses, GConf, the seeded settings, the calibration block and
 * kesad.conf, then the devices, the fake services and the bus recorder; each step needs what the
 * ones before it made. daemon_environment() gathers the bus addresses, the testbed, the folders
 * and the audio server's place into the environment the daemon and any bus-activated instance run
 * with. start_daemon() runs kesad under umockdev-wrapper, and stop_daemon() ends it, including a
 * detached child. Teardown ends the daemon and checks its standard error for sanitizer reports
 * before the buses and services go.
 */
#include "handset.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "base/bus_call.h"
#include "glib_owners.h"
#include "handset_profile_hands.h"
#include "mainline_profile_hands.h"
#include "base/sanitizer_report.h"
#include "base/wait_until.h"
#include "devices/alsa_config.h"
#include "kesa_names.h"

namespace sim {

namespace {

using namespace std::chrono_literals;

// Preloaded into the daemon together with FAKETIME, only when HandsetOptions::time_speedup is set.
constexpr const char *kFaketimeLibrary = KESA_FAKETIME_LIBRARY;
constexpr const char *kLeakSuppressions = KESA_SOURCE_DIR "/sim/kesad.lsan.supp";

// Least significant byte first: 150 (0x96) gives the bytes 96 00 00 00.
void append_le32(std::string &bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// Makes a service on the bus at `address` and throws when it cannot start, for the services that
// are started in every case.
template <typename Service> std::unique_ptr<Service> started(const std::string &address) {
    auto service = std::make_unique<Service>(address);
    if (!service->start()) {
        throw std::runtime_error("a fake platform service could not be started");
    }
    return service;
}

} // namespace

// Each level takes 12 bytes: 8 filler bytes, then the level as four little-endian bytes. The
// default 130, 150, 140 gives 36 bytes, with the levels at offsets 8, 20 and 32.
std::string HandsetOptions::calibration_block_with(std::uint32_t fcc, std::uint32_t etsi,
                                                   std::uint32_t anfr) {
    std::string block;
    for (std::uint32_t level : {fcc, etsi, anfr}) {
        block.append(8, '\x5a'); /* bytes the daemon does not read */
        append_le32(block, level);
    }
    return block;
}

Handset::Handset(HandsetOptions options) : options_(std::move(options)) {
    // The mainline profile forces the V4L2 chip whatever the options say.
    if (options_.profile == Profile::mainline) {
        options_.chip = Chip::v4l2;
        if (!Testbed::preload_active()) {
            throw std::logic_error("sim: the mainline handset sends uevents, which needs this "
                                   "process under umockdev's preload (kesa_sim_umockdev_main)");
        }
    }
    std::filesystem::create_directories(folder_.path() / "home");
    std::filesystem::create_directories(folder_.path() / "blox");
    // Made before the system bus, because its bus configuration is added to that bus's
    // configuration; it is installed last, since daemon_environment() reads the testbed, the audio
    // server and the mainline parts.
    if (options_.activatable) {
        activation_ = std::make_unique<DaemonActivation>(folder_.path());
    }
    system_bus_ = PrivateBus::system(KESA_SOURCE_DIR "/data",
                                     (activation_ ? activation_->bus_config_xml() : "") +
                                         options_.system_bus_config);
    session_bus_ = PrivateBus::session(folder_.path() / "home");
    gconf_ = std::make_unique<GConfStore>(*session_bus_);
    // The settings are seeded before the daemon can read them, and the session bus has to exist
    // first because GConf runs on it.
    seed_settings();
    write_calibration_block();
    write_configuration();
    // The devices come before the services, which are handed the testbed and the sound card.
    start_devices();
    start_services();
    recorder_ = std::make_unique<BusRecorder>(system_bus_->address());
    if (activation_) {
        activation_->install(daemon_environment(), folder_.path());
    }
}

Handset::~Handset() {
    stop_daemon();
    check_daemon_output();
    // The recorder and the daemon process go first; the other members are destroyed after this
    // body in reverse order of declaration. activation_ is declared ahead of system_bus_, so
    // without the explicit reset it would outlive the bus.
    recorder_.reset();
    daemon_.reset();
    /* Before the bus and the services go: an instance must not outlive the handset. */
    activation_.reset();
}

void Handset::check_daemon_output() {
    // Only a daemon started by hand that has ended is checked; bus-activated instances are not
    // checked here.
    if (daemon_ && !daemon_->running()) {
        check_for_sanitizer_report("kesad", daemon_->stderr_text());
    }
}

void Handset::seed_settings() {
    for (const auto &[key, value] : options_.gconf_ints) {
        gconf_->set_int(key, value);
    }
    for (const auto &[key, value] : options_.gconf_bools) {
        gconf_->set_bool(key, value);
    }
}

void Handset::write_calibration_block() {
    // With nullopt no file is written; otherwise blox/kesa_pwl holds the block as raw bytes.
    if (options_.calibration_block) {
        std::ofstream(folder_.path() / "blox" / "kesa_pwl", std::ios::binary)
            << *options_.calibration_block;
    }
}

/* The profile is always named: the daemon would otherwise take a V4L2 modulator for a
 * current distribution, also in the handset profile. */
void Handset::write_configuration() {
    // Only the plain handset (its own profile and chip, no extra lines) gets no file.
    if (options_.profile == Profile::handset && options_.chip == Chip::handset &&
        options_.configuration.empty()) {
        return;
    }
    const char *profile = options_.profile == Profile::mainline ? "mainline" : "handset";
    // The extra lines follow [platform] directly, so lines without a group header of their own
    // belong to it.
    std::ofstream(folder_.path() / "kesad.conf") << "[platform]\nprofile=" << profile << "\n"
                                                 << options_.configuration;
}

/* The names of the card's controls, and where audio is heard, as the daemon will read them from
 * its configuration. */
void Handset::read_card_controls() {
    // The default is set before parsing, so it stands when the configuration does not parse or
    // names no jack control.
    jack_control_ = std::string(SoundCard::kHeadphoneJack);
    kesa::KeyFileOwner file(g_key_file_new());
    // The same "[platform]" prefix as in write_configuration(), so the lines parse as they do in
    // the daemon's file.
    std::string text = "[platform]\n" + options_.configuration;
    if (!g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE,
                                   nullptr)) {
        return; /* the daemon says what is wrong with it */
    }
    if (kesa::StringOwner jack{
            g_key_file_get_string(file.get(), "sound-card", "jack-control", nullptr)}) {
        jack_control_ = jack.get();
    }
    if (kesa::StringOwner routing{
            g_key_file_get_string(file.get(), "sound-card", "routing-element", nullptr)}) {
        routing_element_ = routing.get();
    }
    if (kesa::StringOwner source{
            g_key_file_get_string(file.get(), "sound-card", "audio-source", nullptr)}) {
        // Only the exact value "audio-server" counts; any other value leaves it false.
        hears_audio_server_ = std::string_view(source.get()) == "audio-server";
    }
}

V4l2Modulator &Handset::plug_modulator(int index, ModulatorOptions options) {
    // A modulator that was unplugged stays in the map, so its index is refused here for good.
    std::unique_ptr<V4l2Modulator> &place = modulators_[index];
    if (place) {
        throw std::logic_error("sim: /dev/radio" + std::to_string(index) +
                               " had a modulator already; umockdev cannot make its node again");
    }
    place = std::make_unique<V4l2Modulator>(*testbed_, index, std::move(options));
    return *place;
}

V4l2Modulator *Handset::first_plugged_modulator() {
    // The map is ordered by index, so the lowest plugged-in index is found first; unplugged
    // modulators are skipped.
    for (auto &[index, modulator] : modulators_) {
        if (modulator && !modulator->unplugged()) {
            return modulator.get();
        }
    }
    return nullptr;
}

void Handset::start_devices() {
    testbed_ = std::make_unique<Testbed>();
    if (options_.chip == Chip::handset) {
        chip_ = std::make_unique<ChipDevice>(*testbed_);
    }
    if (options_.profile == Profile::handset) {
        usb_supply_ = std::make_unique<UsbSupply>(*testbed_);
        // With nullopt the attribute is removed instead of written.
        if (options_.vbus) {
            usb_supply_->set(*options_.vbus);
        } else {
            usb_supply_->remove();
        }
    }
    // With radio_index -1 there is neither a modulator nor a radio node.
    if (options_.radio_index >= 0 && options_.chip == Chip::v4l2) {
        modulators_[options_.radio_index] =
            std::make_unique<V4l2Modulator>(*testbed_, options_.radio_index, options_.modulator);
    } else if (options_.radio_index >= 0) {
        radio_ = std::make_unique<RadioNode>(*testbed_, options_.radio_index);
        radio_->set_tuner_flags(options_.tuner_flags);
    }
    sound_card_ = std::make_unique<SoundCard>(*testbed_, options_.sound_card);
    // The jack control is added only in the mainline profile, and only when there is a card to
    // carry it.
    if (options_.profile == Profile::mainline && options_.sound_card != SoundCard::Kind::no_card) {
        sound_card_->add_jack();
    }
}

/* The mainline daemon reads none of the handset's own services, so they are not there; it
 * hears no audio server either unless its configuration says so. */
void Handset::start_services() {
    // This has to come first: the mainline hands take the jack control, the routing element and
    // whether the audio server is heard.
    read_card_controls();
    // The server object is always made, because daemon_environment() reads its runtime folder, but
    // it is started only when it is wanted and heard.
    pulse_ = std::make_unique<PulseServer>();
    pulse_->set_session_bus(session_bus_->address());
    // The handset profile always hears the audio server; the mainline profile hears it only when
    // its configuration says so.
    const bool audio_server_heard = options_.profile == Profile::handset || hears_audio_server_;
    if (options_.profile == Profile::mainline) {
        mainline_ = std::make_unique<MainlinePlatform>(*testbed_, folder_.path(),
                                                       system_bus_->address(), options_.polkit);
        hands_ = std::make_unique<MainlineProfileHands>(
            *mainline_, *sound_card_, jack_control_, routing_element_,
            audio_server_heard ? pulse_.get() : nullptr);
    } else {
        start_handset_services();
        hands_ = std::make_unique<HandsetProfileHands>(*this);
    }
    // The policy daemon runs in both profiles.
    policy_ = started<FakePolicyDaemon>(system_bus_->address());
    if (options_.audio_server && audio_server_heard) {
        pulse_->start();
    }
}

void Handset::start_handset_services() {
    const std::string &address = system_bus_->address();
    hal_ = std::make_unique<FakeHal>(address);
    hal_->set_jack_types(options_.jack_types);
    hal_->set_usb_mode(options_.usb_mode);
    if (!hal_->start()) {
        throw std::runtime_error("the HAL stand-in could not be started");
    }
    mode_control_ = std::make_unique<FakeModeControl>(address);
    mode_control_->set_device_mode(options_.device_mode);
    mode_control_->set_fails(options_.mode_query_fails);
    // Without HandsetOptions::mode_control the service is configured but never started.
    if (options_.mode_control && !mode_control_->start()) {
        throw std::runtime_error("the mode-control stand-in could not be started");
    }
    battery_ = started<FakeBattery>(address);
    system_info_ = std::make_unique<FakeSystemInfo>(address);
    system_info_->set_fails(options_.region_query_fails);
    // Without a region SystemInfo is configured but never started; its failure flag is set either
    // way.
    if (options_.region) {
        system_info_->set_region_bytes(*options_.region);
        if (!system_info_->start()) {
            throw std::runtime_error("the SystemInfo stand-in could not be started");
        }
    }
}

Environment Handset::client_environment() const {
    return {
        {"DBUS_SYSTEM_BUS_ADDRESS", system_bus_->address()},
        {"DBUS_SESSION_BUS_ADDRESS", session_bus_->address()},
        {"HOME", (folder_.path() / "home").string()},
    };
}

Environment Handset::daemon_environment() const {
    // The server environment is the base, the client entries override it, and the handset's own
    // paths are added last.
    Environment environment = server_environment();
    for (const auto &[name, value] : client_environment()) {
        environment[name] = value;
    }
    environment["UMOCKDEV_DIR"] = testbed_->root();
    environment["BLOX_DIR"] = (folder_.path() / "blox").string();
    /* The handset's own configuration file (see write_configuration) and state folder,
     * never those of the machine the tests run on. */
    environment["KESAD_CONFIG"] = (folder_.path() / "kesad.conf").string();
    environment["STATE_DIRECTORY"] = (folder_.path() / "state").string();
    if (mainline_) {
        environment["KESAD_ASOUND_DIR"] = mainline_->asound().path().string();
    }
    /* Found at its default place, as on the handset: a server that is not there yet is
     * waited for. */
    environment["XDG_RUNTIME_DIR"] = pulse_->runtime_dir().string();
    // Removed so that the daemon finds the server at its default place under XDG_RUNTIME_DIR.
    environment.erase("PULSE_SERVER");
    environment["ALSA_CONFIG_PATH"] = write_alsa_config(folder_.path().string());
    environment.erase("DISPLAY");
    if (!options_.time_speedup.empty()) {
        environment["FAKETIME"] = options_.time_speedup;
        // This replaces any LD_PRELOAD the server environment carried.
        environment["LD_PRELOAD"] = kFaketimeLibrary;
    }
    /* In a sanitizer build the daemon checks for leaks when it ends; the suppressions name
     * only one-time allocations of the libraries it uses. */
    if (std::string asan = asan_options_for_child(true); !asan.empty()) {
        environment["ASAN_OPTIONS"] = asan;
        environment["LSAN_OPTIONS"] = std::string("suppressions=") + kLeakSuppressions;
        environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1";
    }
    return environment;
}

void Handset::start_daemon(std::vector<std::string> arguments, const Environment &overrides,
                           const std::vector<std::string> &unset) {
    // The wrapper words are split on spaces, and the empty words left by repeated spaces are
    // dropped: "valgrind  --leak-check=full" gives umockdev-wrapper, valgrind, --leak-check=full,
    // then kesad and the arguments.
    std::vector<std::string> argv = {"umockdev-wrapper"};
    /* A checker to run the daemon under, e.g. KESA_DAEMON_WRAPPER="valgrind --leak-check=full". */
    if (const char *wrapper = g_getenv("KESA_DAEMON_WRAPPER"); wrapper != nullptr) {
        kesa::StrvOwner words(g_strsplit_set(wrapper, " ", -1));
        for (gchar **word = words.get(); *word != nullptr; ++word) {
            if (**word != '\0') {
                argv.emplace_back(*word);
            }
        }
    }
    argv.emplace_back(KESAD_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A daemon counts as detaching only when its first argument is exactly "-d".
    detaching_ = !arguments.empty() && arguments.front() == "-d";
    Environment environment = daemon_environment();
    if (daemon_) {
        /* The next daemon's output replaces this one's. */
        stop_daemon();
        check_daemon_output();
    }
    // The overrides are applied before the unset names, so a name in both ends up unset.
    for (const auto &[name, value] : overrides) {
        environment[name] = value;
    }
    for (const std::string &name : unset) {
        environment.erase(name);
    }
    daemon_ = std::make_unique<Process>(
        ProcessSpec{argv, environment, folder_.path(), "kesad", folder_.path()});
}

bool Handset::start_and_wait_until_serving(std::chrono::milliseconds deadline) {
    start_daemon();
    return wait_until_serving(deadline);
}

bool Handset::wait_until_serving(std::chrono::milliseconds deadline) {
    // One deadline covers both the wait for the name and the Get.
    auto until = std::chrono::steady_clock::now() + deadline;
    /* A detaching daemon's first process ends at once; its child claims the name. */
    bool owned = wait_until(
        [&] { return daemon_pid().has_value() || (!detaching_ && !daemon_->running()); }, deadline);
    if (!owned || !daemon_pid()) {
        return false;
    }
    // Whatever time is left, at least 1 ms, so the Get is still tried when the owner appeared
    // right at the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    return recorder_->get("version", std::max(left, std::chrono::milliseconds(1))).ok();
}

std::optional<pid_t> Handset::daemon_pid() {
    return name_owner_pid(system_bus_->connection(), KESA_SERVICE_NAME);
}

std::optional<int> Handset::wait_for_daemon_exit(std::chrono::milliseconds deadline) {
    // Bus-activated instances are not children of the test, so their exit cannot be waited for
    // here.
    if (!daemon_) {
        throw std::logic_error("no daemon was started by hand; the bus's instances are not "
                               "children of the test");
    }
    return daemon_->wait_for_exit(deadline);
}

void Handset::stop_daemon() {
    // Bus-activated instances are ended even when no daemon was started by hand.
    if (activation_) {
        activation_->end_instances();
    }
    if (!daemon_) {
        return;
    }
    // A process that still runs is terminated, and the detached case is not looked at.
    if (daemon_->running()) {
        daemon_->terminate();
        return;
    }
    /* Detached with "-d": the process that owns the name is the daemon's own child. */
    std::optional<pid_t> owner = detaching_ ? daemon_pid() : std::nullopt;
    if (owner && *owner != daemon_->pid() && *owner != getpid()) {
        kill(*owner, SIGTERM);
        wait_until([&] { return !daemon_pid(); }, 5s);
    }
}

std::string Handset::daemon_stderr() const {
    if (daemon_) {
        return daemon_->stderr_text();
    }
    // The result is an empty string when no daemon was started and there is no bus activation.
    return activation_ ? activation_->stderr_text() : "";
}

} // namespace sim
