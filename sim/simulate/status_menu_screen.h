// The status menu shown beside the tour: the shell host with the plug-in, on a display.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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

  private:
    std::string expected_item_line();

    sim::Handset &handset_;
    std::filesystem::path screenshot_dir_;
    std::unique_ptr<sim::XServer> virtual_display_;
    std::unique_ptr<sim::ShellHostProgram> host_;
    int count_ = 0;
    std::string last_banners_;
};

} // namespace simulate
