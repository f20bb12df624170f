// kesa-simulate: brings up the simulated handset and either takes the daemon through a tour,
// with the status menu following it on a screen, or lets the user drive the handset.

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
#include "status_menu_screen.h"
#include "stored_settings.h"
#include "tour.h"

namespace {

constexpr const char *kUsage =
    "Usage: kesa-simulate [--chip handset|v4l2] [--profile handset|mainline] [SCREENSHOT_DIR]\n"
    "       kesa-simulate --interactive [--script FILE] [--speedup N] [--chip handset|v4l2]\n"
    "                     [--profile handset|mainline] [SCREENSHOT_DIR]\n"
    "\n"
    "Without --interactive: a narrated tour of the daemon in the simulated handset.\n"
    "--interactive: the handset waits for commands (type help), from standard input or, with\n"
    "--script, from FILE; --speedup N runs the daemon's clock N times faster.\n"
    "--chip: the handset's own transmitter chip (the default) or a V4L2 FM modulator.\n"
    "--profile: the handset's own platform services (the default), or a current\n"
    "distribution's (mainline): the V4L2 modulator, the sound card's jack control, the USB\n"
    "power supply, the radio switches, UPower, ModemManager and polkit.\n"
    "Screenshots of the status menu go to SCREENSHOT_DIR (default artifacts/simulate).\n";

struct Options {
    bool interactive = false;
    bool help = false;
    bool chip_given = false;
    simulate::SessionOptions session;
};

std::optional<int> speedup_value(const std::string &text) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// The options, or the reason they cannot be used.
std::variant<Options, std::string> parse_options(const std::vector<std::string> &words) {
    Options options;
    bool dir_given = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        const bool has_value = i + 1 < words.size();
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--interactive") {
            options.interactive = true;
        } else if (word == "--script" && has_value) {
            options.interactive = true;
            options.session.script = words[++i];
        } else if (word == "--speedup" && has_value) {
            std::optional<int> speedup = speedup_value(words[++i]);
            if (!speedup) {
                return "--speedup takes a whole number from 1 to 999";
            }
            options.session.speedup = *speedup;
        } else if (word == "--chip" && has_value) {
            const std::string &chip = words[++i];
            if (chip != "handset" && chip != "v4l2") {
                return "--chip takes handset or v4l2";
            }
            options.session.chip = chip == "v4l2" ? sim::Chip::v4l2 : sim::Chip::handset;
            options.chip_given = true;
        } else if (word == "--profile" && has_value) {
            const std::string &profile = words[++i];
            if (profile != "handset" && profile != "mainline") {
                return "--profile takes handset or mainline";
            }
            options.session.profile =
                profile == "mainline" ? sim::Profile::mainline : sim::Profile::handset;
        } else if (!word.starts_with("-") && !dir_given) {
            options.session.screenshot_dir = word;
            dir_given = true;
        } else {
            return "cannot use \"" + word + "\" here";
        }
    }
    if (options.session.profile == sim::Profile::mainline) {
        if (options.chip_given && options.session.chip != sim::Chip::v4l2) {
            return "--profile mainline runs on a V4L2 modulator (--chip v4l2)";
        }
        options.session.chip = sim::Chip::v4l2;
    }
    return options;
}

int run_tour(const std::filesystem::path &screenshots, sim::Chip chip, sim::Profile profile) {
    sim::HandsetOptions options;
    options.chip = chip;
    options.gconf_ints["/system/kesa/frequency"] = 95000;
    options.time_speedup = "+0 x10";
    if (profile == sim::Profile::mainline) {
        simulate::use_mainline_profile(options);
    }
    sim::Handset handset(options);
    if (profile == sim::Profile::mainline) {
        simulate::seed_state_file(handset, 95000);
    }
    std::cout << "Simulated handset ready in " << handset.folder().string() << std::endl;
    std::unique_ptr<simulate::StatusMenuScreen> screen;
    simulate::Observer observer{[&](const std::string &step) {
        if (!screen) {
            screen = std::make_unique<simulate::StatusMenuScreen>(handset, screenshots);
        }
        screen->capture(step);
    }};
    return simulate::run_tour(handset, observer);
}

} // namespace

int main(int argc, char **argv) {
    std::variant<Options, std::string> parsed =
        parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::string *error = std::get_if<std::string>(&parsed)) {
        std::cerr << "kesa-simulate: " << *error << "\n" << kUsage;
        return 2;
    }
    const Options &options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    /* The devices of a current distribution announce their changes with uevents, which
     * umockdev sends only from a process under its preload: the simulator starts again under
     * it (with the same arguments) before it makes the testbed. */
    if (options.session.profile == sim::Profile::mainline) {
        sim::Testbed::reexec_under_umockdev(argc, argv);
    }
    try {
        if (options.interactive) {
            return simulate::run_interactive_session(options.session);
        }
        return run_tour(options.session.screenshot_dir, options.session.chip,
                        options.session.profile);
    } catch (const std::exception &error) {
        std::cerr << "kesa-simulate: " << error.what() << std::endl;
        return 1;
    }
}
