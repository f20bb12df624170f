// kesa-panel-host as a child process: kesa-panel's window on an X display, following the
// simulated handset's daemon, telling what it shows in lines and saving screenshots on command.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "handset.h"
#include "line_program.h"

namespace sim {

class PanelHostProgram : public LineProgram {
  public:
    // The prefix of every line that tells what the window shows.
    static constexpr const char *kWindowPrefix = "window: ";
    // The prefix of a line that tells a toast, after kWindowPrefix.
    static constexpr const char *kToastPrefix = "window: toast: ";

    // Opens the window on `display` (an X display, "…:N"), following the daemon on the
    // handset's system bus, in the environment of a client of the handset. Throws
    // std::runtime_error when the program cannot be started.
    PanelHostProgram(Handset &handset, const std::string &display);

    // What the window shows now: the last line that tells it (not a toast), without the
    // prefix; empty before the first.
    std::string shown() const;
    // Saves a screenshot at `picture`, replacing an older file; false when the host said it
    // could not or did not answer within `deadline`.
    bool screenshot(const std::filesystem::path &picture, std::chrono::milliseconds deadline);
};

} // namespace sim
