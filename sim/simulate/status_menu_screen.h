// The status menu shown beside the tour: the shell host with the plug-in, on a display.
#pragma once

#include <filesystem>
#include <memory>
#include <chrono>
#include <string>
#include <vector>

#include "base/x_server.h"
#include "handset.h"
#include "shell_host_program.h"

namespace simulate {

class StatusMenuScreen {
  public:
    // Shows the status menu on $DISPLAY, or on a virtual X server when there is none, and
    // saves a screenshot of each step into screenshot_dir.
    StatusMenuScreen(sim::Handset &handset, std::filesystem::path screenshot_dir);

    // Waits until the item shows what the daemon reports, saves a screenshot and says what is
    // on the screen.
    void capture(const std::string &step);

    // Waits (at most `deadline`) until the item's line is `expected_item`, then answers what
    // the screen showed since the last call: the item's line when it differs from the one
    // answered last ("status menu: FM transmitter | Off | status icon: off"), and each banner
    // that appeared ("status menu banner: ...").
    std::vector<std::string> follow(const std::string &expected_item,
                                    std::chrono::milliseconds deadline);
    // The item's line as the host printed it last, without the "item 0: " prefix.
    std::string item() const;
    // Saves a picture of the window; false when the host did not.
    bool save(const std::filesystem::path &picture);

  private:
    std::string expected_item_line();

    sim::Handset &handset_;
    std::filesystem::path screenshot_dir_;
    std::unique_ptr<sim::XServer> virtual_display_;
    std::unique_ptr<sim::ShellHostProgram> host_;
    int count_ = 0;
    std::string last_banners_;
    std::size_t lines_followed_ = 0;
    std::string item_followed_;
};

} // namespace simulate
