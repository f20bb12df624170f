/*
 * Turns one typed line into a SessionCommand or a CommandError, and writes the help text for each
 * profile. parse_session_command blanks a comment line, takes the first word and looks it up in
 * kCommands among the forms the current profile takes. A word that only the other profile takes
 * gets an error naming that profile. The rest of the line is split into words and checked against
 * the form's Takes rule. The argument is then either the whole trimmed rest (screenshot, kesactl)
 * or the first word.
 */
#include "session_commands.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace simulate {

namespace {

// What a form accepts after its word, as argument_fits checks it: nothing takes no word at all,
// and optional_rest takes any words or none.
enum class Takes {
    nothing,
    choice,      // one of the words in `choices`
    word,        // any one word
    region_code, // a number 0..255
    optional_rest,
    // Its first word may not be "monitor"; later words are not checked.
    rest, // at least one word, kept as written
};

// Which profile takes a form of a command.
enum class Taken { always, handset, mainline };

// One row of the table, for one word on one or both profiles; usage becomes the error text "usage:
// ..." when the arguments do not fit.
struct CommandForm {
    std::string_view word;
    Verb verb;
    Takes takes;
    std::vector<std::string_view> choices;
    const char *usage;
    Taken taken = Taken::always;
};

// Only "usb" has two rows, one for each profile, so every word has at most one row a profile takes
// and find_form's first match is the only one.
const CommandForm kCommands[] = {
    {"headphones", Verb::headphones, Takes::choice, {"in", "out"}, "headphones in|out"},
    {"usb",
     Verb::usb,
     Takes::word,
     {},
     "usb MODE (b_idle, b_peripheral, a_host, ...)",
     Taken::handset},
    {"usb",
     Verb::usb,
     Takes::choice,
     {"host", "charger", "none"},
     "usb host|charger|none",
     Taken::mainline},
    {"mode", Verb::mode, Takes::choice, {"normal", "offline"}, "mode normal|offline"},
    {"call", Verb::call, Takes::choice, {"active", "none"}, "call active|none"},
    {"charger", Verb::charger, Takes::choice, {"on", "off"}, "charger on|off"},
    {"play", Verb::play, Takes::nothing, {}, "play"},
    {"stop", Verb::stop, Takes::nothing, {}, "stop"},
    {"mixer", Verb::mixer, Takes::choice, {"on", "off"}, "mixer on|off"},
    {"region", Verb::region, Takes::region_code, {}, "region N (0..255)", Taken::handset},
    {"restart", Verb::restart, Takes::nothing, {}, "restart"},
    {"status", Verb::status, Takes::nothing, {}, "status"},
    {"screenshot", Verb::screenshot, Takes::optional_rest, {}, "screenshot [FILE]"},
    {"kesactl", Verb::kesactl, Takes::rest, {}, "kesactl COMMAND [ARGUMENT] (not monitor)"},
    {"authorization",
     Verb::authorization,
     Takes::choice,
     {"allow", "deny"},
     "authorization allow|deny",
     Taken::mainline},
    {"modulator",
     Verb::modulator,
     Takes::choice,
     {"in", "out"},
     "modulator in|out",
     Taken::mainline},
    {"help", Verb::help, Takes::nothing, {}, "help"},
    {"quit", Verb::quit, Takes::nothing, {}, "quit"},
};

// The return after the switch is reached only for a value outside the three enumerators.
bool taken_on(const CommandForm &form, sim::Profile profile) {
    switch (form.taken) {
    case Taken::always:
        return true;
    case Taken::handset:
        return profile == sim::Profile::handset;
    case Taken::mainline:
        return profile == sim::Profile::mainline;
    }
    return false;
}

// Any profile but mainline is named "handset".
const char *profile_name(sim::Profile profile) {
    return profile == sim::Profile::mainline ? "mainline" : "handset";
}

sim::Profile other_profile(sim::Profile profile) {
    return profile == sim::Profile::mainline ? sim::Profile::handset : sim::Profile::mainline;
}

// Linear scan; nullptr when no row has the word on this profile, e.g. "region" on mainline or
// "modulator" on handset.
const CommandForm *find_form(std::string_view word, sim::Profile profile) {
    for (const CommandForm &form : kCommands) {
        if (form.word == word && taken_on(form, profile)) {
            return &form;
        }
    }
    return nullptr;
}

// Only a '#' that is the first non-blank character makes a comment. In "play # now" it stays, so
// "#" and "now" become arguments and play's Takes::nothing answers "usage: play".
std::string without_comment(const std::string &line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '#' ? std::string() : line;
}

// Strips blanks, tabs and carriage returns at both ends, e.g. " x\r" gives "x"; all-blank text
// gives an empty string.
std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// At most three digits and no sign, so stoi cannot overflow or see "-1"; "256" fails the bound and
// "007" passes as 7.
bool is_region_code(const std::string &word) {
    if (word.empty() || word.size() > 3 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    return std::stoi(word) <= 255;
}

// Examples: "kesactl" alone and "kesactl monitor" fail rest, "usb b_idle x" fails word, "region
// 300" fails region_code, "screenshot a b" passes.
bool argument_fits(const CommandForm &form, const std::vector<std::string> &arguments) {
    switch (form.takes) {
    case Takes::nothing:
        return arguments.empty();
    case Takes::optional_rest:
        return true;
    case Takes::rest:
        return !arguments.empty() && arguments.front() != "monitor";
    case Takes::word:
        return arguments.size() == 1;
    case Takes::region_code:
        return arguments.size() == 1 && is_region_code(arguments.front());
    case Takes::choice:
        if (arguments.size() != 1) {
            return false;
        }
        for (std::string_view choice : form.choices) {
            if (choice == arguments.front()) {
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

std::variant<SessionCommand, CommandError> parse_session_command(const std::string &line,
                                                                 sim::Profile profile) {
    const std::string text = trimmed(without_comment(line));
    std::istringstream words(text);
    std::string word;
    // A blank line or a comment yields the default command, Verb::nothing with an empty argument.
    if (!(words >> word)) {
        return SessionCommand{};
    }
    const CommandForm *form = find_form(word, profile);
    // The other profile is tried only after the current one has no row, so "region 3" on mainline
    // gets a message naming the handset profile instead of "unknown command".
    if (form == nullptr && find_form(word, other_profile(profile)) != nullptr) {
        return CommandError{"\"" + word + "\" is a command of the " +
                            profile_name(other_profile(profile)) + " profile, not of the " +
                            profile_name(profile) + " profile (help lists the commands)"};
    }
    if (form == nullptr) {
        return CommandError{"unknown command \"" + word + "\" (help lists the commands)"};
    }
    std::string rest;
    // rest is everything after the first word with its inner spacing kept, which screenshot and
    // kesactl take as written; the words below are only for checking.
    std::getline(words >> std::ws, rest);
    std::vector<std::string> arguments;
    std::istringstream rest_words(rest);
    for (std::string argument; rest_words >> argument;) {
        arguments.push_back(argument);
    }
    if (!argument_fits(*form, arguments)) {
        return CommandError{std::string("usage: ") + form->usage};
    }
    // E.g. "kesactl freq 100.0" gives argument "freq 100.0", "headphones in" gives "in", and
    // "screenshot" alone gives "".
    const bool whole_rest = form->takes == Takes::optional_rest || form->takes == Takes::rest;
    return SessionCommand{form->verb, whole_rest ? trimmed(rest)
                                                 : (arguments.empty() ? "" : arguments.front())};
}

namespace {

// Only the profile's own lines: session_help appends the commands both profiles share and a
// closing note on the other profile.
std::string handset_help() {
    return "Commands, one a line (a line starting with # is a comment):\n"
           "  headphones in|out    plug headphones into the jack, or pull them out\n"
           "  usb MODE             the USB controller's mode: b_idle (no cable), b_peripheral,\n"
           "                       a_host, ...\n"
           "  mode normal|offline  the device mode\n"
           "  call active|none     a call starts, or ends\n"
           "  charger on|off       a charger is plugged in, or out\n"
           "  play | stop          audio into the transmitter's sink starts, or stops\n"
           "  mixer on|off         the sound card routes audio to the transmitter, or not\n"
           "  region N             the region code the handset reports from now on (read by\n"
           "                       the daemon at start: restart to apply it)\n";
}

std::string mainline_help() {
    return "Commands, one a line (a line starting with # is a comment):\n"
           "  headphones in|out    plug headphones in, or pull them out (the sound card's jack\n"
           "                       control)\n"
           "  usb host|charger|none\n"
           "                       the USB cable goes to a computer's port, to a wall charger,\n"
           "                       or nowhere (the USB power supply's online and usb_type)\n"
           "  mode normal|offline  every radio switch (rfkill) unblocked, or blocked\n"
           "  call active|none     a call of the modem starts, or ends (ModemManager)\n"
           "  charger on|off       a charger is plugged in, or out (UPower's line power)\n"
           "  play | stop          audio into the audio server's default sink starts, or stops\n"
           "  mixer on|off         the sound card's routing element sends audio to the\n"
           "                       transmitter, or not\n"
           "  authorization allow|deny\n"
           "                       what the authorization service (polkit) answers from now on\n"
           "                       when a client asks to change the transmitter\n"
           "  modulator in|out     a USB FM transmitter (a V4L2 modulator) is plugged in at the\n"
           "                       next /dev/radioN, or the first one is pulled out\n";
}

} // namespace

// The status line's wording and the closing paragraph depend on the profile; the rest of the
// shared part is the same on both.
std::string session_help(sim::Profile profile) {
    const bool mainline = profile == sim::Profile::mainline;
    return (mainline ? mainline_help() : handset_help()) +
           "  restart              stop kesad and start it again: the stored settings come back\n"
           "  status               the daemon's view and the " +
           (mainline ? "modulator's settings" : "chip's last attribute writes") +
           "\n"
           "  screenshot [FILE]    save a picture of the status menu (a build with the\n"
           "                       handset component has one)\n"
           "  kesactl ARGUMENTS    run kesactl against the handset, e.g. kesactl on,\n"
           "                       kesactl freq 100.0 (kesactl monitor belongs in a terminal\n"
           "                       of its own)\n"
           "  help                 this list\n"
           "  quit                 shut everything down (as do the end of input and Ctrl-C)\n" +
           (mainline
                ? "The handset profile takes usb MODE (the USB controller's mode) and region N "
                  "instead,\nand no authorization or modulator.\n"
                : "The mainline profile (--profile mainline) takes usb host|charger|none, "
                  "authorization\nallow|deny and modulator in|out instead, and no region.\n");
}

} // namespace simulate
