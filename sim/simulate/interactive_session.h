// The interactive simulated handset: the daemon and the status menu, driven by commands.
#pragma once

#include <filesystem>
#include <optional>

#include "handset.h"

namespace simulate {

struct SessionOptions {
    // Commands from this file instead of standard input.
    std::optional<std::filesystem::path> script;
    // Where `screenshot` without a file name saves its pictures.
    std::filesystem::path screenshot_dir = "artifacts/simulate";
    // How many times faster the daemon's clock runs (its 50 s, 60 s and 300 s timers).
    int speedup = 1;
    // The transmitter chip the handset carries.
    sim::Chip chip = sim::Chip::handset;
    // The platform the daemon runs on; the mainline profile always has a V4L2 modulator.
    sim::Profile profile = sim::Profile::handset;
    // The kernel driver whose modulator the mainline handset carries.
    sim::ModulatorShape modulator = sim::ModulatorShape::standard;
};

// Brings the handset up, prints how clients reach its buses, runs the commands and narrates
// what the daemon does, then shuts everything down. Returns the exit status: 0, or 1 when the
// handset could not be brought up or a line of a script was refused.
int run_interactive_session(const SessionOptions &options);

} // namespace simulate
