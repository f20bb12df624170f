// The status menu shown beside the daemon. It comes with the handset component (the plug-in
// and the shell host); a build without it has none, and the simulator narrates the daemon
// alone.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handset.h"

namespace simulate {

class StatusMenu {
  public:
    virtual ~StatusMenu() = default;

    // Waits until the item shows what the daemon reports, saves a screenshot and says what is
    // on the screen.
    virtual void capture(const std::string &step) = 0;

    // Waits (at most `deadline`) until the item's line is `expected_item`, then answers what
    // the screen showed since the last call: the item's line when it differs from the one
    // answered last ("status menu: FM transmitter | Off | status icon: off"), and each banner
    // that appeared ("status menu banner: ...").
    virtual std::vector<std::string> follow(const std::string &expected_item,
                                            std::chrono::milliseconds deadline) = 0;
    // The item's line as the host printed it last, without the "item 0: " prefix.
    virtual std::string item() const = 0;
    // Saves a picture of the window; false when the host did not.
    virtual bool save(const std::filesystem::path &picture) = 0;
    // The X display the status menu is shown on, where other windows may go beside it.
    virtual const std::string &display() const = 0;
};

// Shows the status menu on $DISPLAY, or on a virtual X server when there is none, saving the
// screenshots of capture() into screenshot_dir; nullptr in a build without the status menu.
std::unique_ptr<StatusMenu> show_status_menu(sim::Handset &handset,
                                             const std::filesystem::path &screenshot_dir);

} // namespace simulate
