// kesa-panel's window shown beside the narration, with the mainline profile, whose desktops and
// phones it is made for. It comes with the window component; a build without it has none, and
// the simulator narrates without it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "handset.h"

namespace simulate {

class TransmitterWindow {
  public:
    virtual ~TransmitterWindow() = default;

    // Waits (bounded) until the window shows the daemon's state and frequency, saves a
    // screenshot ("NN-STEP-window.png") and says what the window showed since the last step:
    // each toast, then the window's line ("  window: Off | 95.0 MHz | ...").
    virtual void capture(const std::string &step) = 0;
};

// Shows the window following the handset's daemon on `display`, or, when that is empty, on
// $DISPLAY or a virtual X server when there is none; saves the screenshots of capture() into
// screenshot_dir. nullptr, said in one line, in a build without the window.
std::unique_ptr<TransmitterWindow>
show_transmitter_window(sim::Handset &handset, const std::string &display,
                        const std::filesystem::path &screenshot_dir);

} // namespace simulate
