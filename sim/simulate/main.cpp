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

#include "handset.h"
#include "interactive_session.h"
#include "status_menu_screen.h"
#include "tour.h"

namespace {

constexpr const char *kUsage =
    "Usage: kesa-simulate [--chip handset|v4l2] [SCREENSHOT_DIR]\n"
    "       kesa-simulate --interactive [--script FILE] [--speedup N] [--chip handset|v4l2]\n"
    "                     [SCREENSHOT_DIR]\n"
    "\n"
    "Without --interactive: a narrated tour of the daemon in the simulated handset.\n"
    "--interactive: the handset waits for commands (type help), from standard input or, with\n"
    "--script, from FILE; --speedup N runs the daemon's clock N times faster.\n"
    "--chip: the handset's own transmitter chip (the default) or a V4L2 FM modulator.\n"
    "Screenshots of the status menu go to SCREENSHOT_DIR (default artifacts/simulate).\n";

struct Options {
    bool interactive = false;
    bool help = false;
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
        } else if (!word.starts_with("-") && !dir_given) {
            options.session.screenshot_dir = word;
            dir_given = true;
        } else {
            return "cannot use \"" + word + "\" here";
        }
    }
    return options;
}

int run_tour(const std::filesystem::path &screenshots, sim::Chip chip) {
    sim::HandsetOptions options;
    options.chip = chip;
    options.gconf_ints["/system/kesa/frequency"] = 95000;
    options.time_speedup = "+0 x10";
    sim::Handset handset(options);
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
    try {
        if (options.interactive) {
            return simulate::run_interactive_session(options.session);
        }
        return run_tour(options.session.screenshot_dir, options.session.chip);
    } catch (const std::exception &error) {
        std::cerr << "kesa-simulate: " << error.what() << std::endl;
        return 1;
    }
}
