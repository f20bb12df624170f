// The interactive simulator's command language: one command a line, checked before it runs.
#pragma once

#include <string>
#include <variant>

#include "handset.h"

namespace simulate {

enum class Verb {
    headphones, // argument "in" or "out"
    usb,        // handset: the USB controller's mode, e.g. "b_idle", "b_peripheral";
                // mainline: what the cable is plugged into, "host", "charger" or "none"
    mode,       // "normal" or "offline"
    call,       // "active" or "none"
    charger,    // "on" or "off"
    play,
    stop,
    mixer,  // "on" or "off"
    region, // a region code 0..255 (handset)
    restart,
    status,
    screenshot,    // optional file name
    kesactl,       // the client's command line, e.g. "on" or "freq 100.0"
    authorization, // "allow" or "deny" (mainline)
    modulator,     // "in" or "out" (mainline)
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
// and kesactl is the rest of the line (kesactl's in shell quoting). A command is checked as
// the handset's profile takes it: `usb` takes other words on each, `region` belongs to the
// handset profile and `authorization` and `modulator` to the mainline profile.
std::variant<SessionCommand, CommandError>
parse_session_command(const std::string &line, sim::Profile profile = sim::Profile::handset);

// The text of `help`: the commands the profile takes, and those that differ on the other one.
std::string session_help(sim::Profile profile = sim::Profile::handset);

} // namespace simulate
