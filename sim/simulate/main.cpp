// kesa-simulate: brings up the simulated handset and either takes the daemon through a tour,
// with the status menu and, with the mainline profile, kesa-panel's window following it on a
// screen, or lets the user drive the handset.

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devices/testbed.h"
#include "handset.h"
#include "interactive_session.h"
#include "status_menu.h"
#include "stored_settings.h"
#include "tour.h"
#include "transmitter_window.h"

namespace {

/* The daemon of a build without the handset component runs the mainline profile only. */
constexpr bool kHandsetProfileBuilt = KESA_WITH_HANDSET;
// This is the profile a session gets when --profile is not given; Options' constructor writes it
// over SessionOptions' own handset default.
constexpr sim::Profile kDefaultProfile =
    kHandsetProfileBuilt ? sim::Profile::handset : sim::Profile::mainline;

// It is printed to standard output on --help, and to standard error after a refusal whose
// show_usage is set.
constexpr const char *kUsage =
    "Usage: kesa-simulate [--chip handset|v4l2] [--profile handset|mainline]\n"
    "                     [--modulator SHAPE] [SCREENSHOT_DIR]\n"
    "       kesa-simulate --interactive [--script FILE] [--speedup N] [--chip handset|v4l2]\n"
    "                     [--profile handset|mainline] [--modulator SHAPE] [SCREENSHOT_DIR]\n"
    "\n"
    "Without --interactive: a narrated tour of the daemon in the simulated handset.\n"
    "--interactive: the handset waits for commands (type help), from standard input or, with\n"
    "--script, from FILE; --speedup N runs the daemon's clock N times faster.\n"
    "--chip: the handset's own transmitter chip (the handset profile's default) or a V4L2 FM\n"
    "modulator (the only chip of the mainline profile).\n"
    "--profile: the handset's own platform services, or a current distribution's\n"
    "(mainline): the V4L2 modulator, the sound card's jack control, the USB power supply, the\n"
    "radio switches, UPower, ModemManager and polkit. The default is handset in a build with\n"
    "the handset component, mainline (the only one there) in a build without it.\n"
    "--modulator (mainline profile): the kernel driver whose FM modulator the handset carries:\n"
    "standard (the default), si4713, si4713-usb, keene, vivid or wl128x.\n"
    "Screenshots of the status menu (built with the handset component) and, with the mainline\n"
    "profile, of kesa-panel's window (built with the window component) go to SCREENSHOT_DIR\n"
    "(default artifacts/simulate).\n";

// The parsed command line: the session settings, plus flags recording whether --chip and
// --modulator were given, which the profile checks after the loop need.
struct Options {
    Options() { session.profile = kDefaultProfile; }

    bool interactive = false;
    bool help = false;
    // It is set only by --chip, so the mainline check can tell a handset chip that was asked for
    // from the default.
    bool chip_given = false;
    bool modulator_given = false;
    simulate::SessionOptions session;
};

// Accepts only one to three decimal digits with a value of at least 1, so "", "+5" and "1000" give
// nullopt; the length limit also keeps std::stoi from overflowing.
std::optional<int> speedup_value(const std::string &text) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    // For example, "007" passes the digit check and gives 7, while "000" gives 0 and is refused.
    return value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// Why the options cannot be used; a wrong command line also shows the usage, a request for what
// this build lacks does not.
struct Refusal {
    std::string reason;
    // This is false for a request that is well formed but that this build cannot serve, so the
    // usage is left out for it.
    bool show_usage = true;
};

// A shared refusal for --profile handset in a build without the handset component; the command
// line itself is well formed, so no usage is printed.
const Refusal kNoHandsetProfile = {
    "this build has no handset profile (it comes with the handset component, which needs GConf)",
    false};

// The options, or the reason they cannot be used.
std::variant<Options, Refusal> parse_options(const std::vector<std::string> &words) {
    // Words are scanned left to right, and an option's value is the following word, consumed by
    // ++i. A later option overrides an earlier one of the same name.
    Options options;
    bool dir_given = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        // An option at the end with no word after it fails its `&& has_value` test and falls
        // through to the final else, so a trailing "--chip" is refused as "cannot use "--chip"
        // here".
        const bool has_value = i + 1 < words.size();
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--interactive") {
            options.interactive = true;
        } else if (word == "--script" && has_value) {
            // A script implies interactive mode, so --interactive need not be given as well.
            options.interactive = true;
            options.session.script = words[++i];
        } else if (word == "--speedup" && has_value) {
            std::optional<int> speedup = speedup_value(words[++i]);
            if (!speedup) {
                return Refusal{"--speedup takes a whole number from 1 to 999"};
            }
            options.session.speedup = *speedup;
        } else if (word == "--chip" && has_value) {
            const std::string &chip = words[++i];
            if (chip != "handset" && chip != "v4l2") {
                return Refusal{"--chip takes handset or v4l2"};
            }
            options.session.chip = chip == "v4l2" ? sim::Chip::v4l2 : sim::Chip::handset;
            options.chip_given = true;
        } else if (word == "--profile" && has_value) {
            const std::string &profile = words[++i];
            if (profile != "handset" && profile != "mainline") {
                return Refusal{"--profile takes handset or mainline"};
            }
            // This is checked while parsing, so a build without the handset component refuses the
            // profile before anything starts.
            if (profile == "handset" && !kHandsetProfileBuilt) {
                return kNoHandsetProfile;
            }
            options.session.profile =
                profile == "mainline" ? sim::Profile::mainline : sim::Profile::handset;
        } else if (word == "--modulator" && has_value) {
            std::optional<sim::ModulatorShape> shape = sim::shape_named(words[++i]);
            if (!shape) {
                return Refusal{"--modulator takes standard, si4713, si4713-usb, keene, vivid or "
                               "wl128x"};
            }
            options.session.modulator = *shape;
            options.modulator_given = true;
        } else if (!word.starts_with("-") && !dir_given) {
            options.session.screenshot_dir = word;
            dir_given = true;
        } else {
            return Refusal{"cannot use \"" + word + "\" here"};
        }
    }
    // The profile rules are checked after the loop so that option order does not matter: "--chip
    // v4l2 --profile mainline" and "--profile mainline --chip v4l2" are treated alike.
    if (options.session.profile == sim::Profile::mainline) {
        if (options.chip_given && options.session.chip != sim::Chip::v4l2) {
            // Without the handset profile, mainline is the only profile, so a handset chip is a
            // missing build feature rather than a wrong command line, and the usage is left out.
            return kHandsetProfileBuilt
                       ? Refusal{"--profile mainline runs on a V4L2 modulator (--chip v4l2)"}
                       : Refusal{"--chip handset needs the handset profile, which this build "
                                 "does not have (it comes with the handset component)",
                                 false};
        }
        // The mainline profile runs on a V4L2 modulator whether or not --chip was given.
        options.session.chip = sim::Chip::v4l2;
    } else if (options.modulator_given) {
        return Refusal{"--modulator needs the mainline profile (--profile mainline)"};
    }
    return options;
}

// Builds a handset with the chosen chip and profile and stores the frequency 95000, in GConf or in
// the state file. It then runs the narrated tour and returns its result, which becomes main's exit
// status.
int run_tour(const std::filesystem::path &screenshots, sim::Chip chip, sim::Profile profile,
             sim::ModulatorShape shape) {
    sim::HandsetOptions options;
    options.chip = chip;
    options.time_speedup = "+0 x10";
    /* The stored frequency: in GConf on the handset, in the state file (below) otherwise, where
     * the release may have no GConf at all. */
    if (profile == sim::Profile::mainline) {
        simulate::use_mainline_profile(options);
        options.modulator = sim::ModulatorOptions::shaped(shape);
    } else {
        options.gconf_ints[sim::GConfStore::kFrequencyKey] = 95000;
    }
    sim::Handset handset(options);
    if (profile == sim::Profile::mainline) {
        // The state file is seeded only after the Handset exists, because seed_state_file takes
        // the handset.
        simulate::seed_state_file(handset, 95000);
    }
    std::cout << "Simulated handset ready in " << handset.folder().string() << std::endl;
    std::unique_ptr<simulate::StatusMenu> screen;
    std::unique_ptr<simulate::TransmitterWindow> window;
    bool screen_shown = false;
    // This is called for each tour step. The screens open on the first step rather than before the
    // tour starts, and later steps only capture.
    simulate::Observer observer{[&](const std::string &step) {
        // screen_shown marks the setup as done even when show_status_menu returns null, so a build
        // without a menu does not try again on every step.
        if (!screen_shown) {
            screen = simulate::show_status_menu(handset, screenshots);
            /* The window is made for the desktops and phones of the mainline profile; it goes
             * beside the status menu where there is one. */
            if (profile == sim::Profile::mainline) {
                // The menu's display is passed so the window can appear beside it; without a
                // status menu an empty display string is passed.
                window = simulate::show_transmitter_window(
                    handset, screen ? screen->display() : std::string(), screenshots);
            }
            screen_shown = true;
        }
        // Either screen may be absent, so each capture is guarded on its own.
        if (screen) {
            screen->capture(step);
        }
        if (window) {
            window->capture(step);
        }
    }};
    return simulate::run_tour(handset, observer);
}

} // namespace

int main(int argc, char **argv) {
    // argv[0] is skipped, so the words start at argv[1].
    std::variant<Options, Refusal> parsed =
        parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (const Refusal *refusal = std::get_if<Refusal>(&parsed)) {
        std::cerr << "kesa-simulate: " << refusal->reason << "\n"
                  << (refusal->show_usage ? kUsage : "");
        // Exit status 2 marks unusable options, distinct from 1 for a failure while running.
        return 2;
    }
    const Options &options = std::get<Options>(parsed);
    // --help wins over any other option, but only once the whole line has parsed without a
    // refusal.
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    /* The devices of a current distribution announce their changes with uevents, which
     * umockdev sends only from a process under its preload: the simulator starts again under
     * it (with the same arguments) before it makes the testbed. */
    if (options.session.profile == sim::Profile::mainline) {
        // This is done only for the mainline profile and before the try block. It gets the
        // original argc and argv, so the restarted process parses the same options.
        sim::Testbed::reexec_under_umockdev(argc, argv);
    }
    try {
        if (options.interactive) {
            return simulate::run_interactive_session(options.session);
        }
        return run_tour(options.session.screenshot_dir, options.session.chip,
                        options.session.profile, options.session.modulator);
    } catch (const std::exception &error) {
        std::cerr << "kesa-simulate: " << error.what() << std::endl;
        return 1;
    }
}
