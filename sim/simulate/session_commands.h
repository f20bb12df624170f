// The interactive simulator's command language: one command a line, checked before it runs.
#pragma once

#include <string>
#include <variant>

namespace simulate {

enum class Verb {
    headphones, // argument "in" or "out"
    usb,        // argument: the USB controller's mode, e.g. "b_idle", "b_peripheral"
    mode,       // "normal" or "offline"
    call,       // "active" or "none"
    charger,    // "on" or "off"
    play,
    stop,
    mixer,  // "on" or "off"
    region, // a region code 0..255
    restart,
    status,
    screenshot, // optional file name
    kesactl,    // the client's command line, e.g. "on" or "freq 100.0"
    help,
    quit,
    nothing, // a blank line or a comment
};

struct SessionCommand {
    Verb verb = Verb::nothing;
    std::string argument;
};

// A line that is no command, with the one line that says why.
struct CommandError {
    std::string message;
};

// Reads one line: words separated by blanks; a line whose first word starts with "#" is a
// comment. The argument of screenshot
// and kesactl is the rest of the line (kesactl's in shell quoting).
std::variant<SessionCommand, CommandError> parse_session_command(const std::string &line);

// The text of `help`.
std::string session_help();

} // namespace simulate
