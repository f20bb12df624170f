// The status menu shown beside the daemon: the shell host with the plug-in, on a display.
#pragma once

#include <filesystem>
#include <memory>
#include <chrono>
#include <string>
#include <vector>

#include "base/x_server.h"
#include "handset.h"
#include "shell_host_program.h"
#include "status_menu.h"

namespace simulate {

class StatusMenuScreen final : public StatusMenu {
  public:
    // Shows the status menu on $DISPLAY, or on a virtual X server when there is none, and
    // saves a screenshot of each step into screenshot_dir.
    StatusMenuScreen(sim::Handset &handset, std::filesystem::path screenshot_dir);

    void capture(const std::string &step) override;
    std::vector<std::string> follow(const std::string &expected_item,
                                    std::chrono::milliseconds deadline) override;
    std::string item() const override;
    bool save(const std::filesystem::path &picture) override;
    const std::string &display() const override { return display_; }

  private:
    std::string expected_item_line();

    sim::Handset &handset_;
    std::filesystem::path screenshot_dir_;
    std::unique_ptr<sim::XServer> virtual_display_;
    std::string display_;
    std::unique_ptr<sim::ShellHostProgram> host_;
    int count_ = 0;
    std::string last_banners_;
    std::size_t lines_followed_ = 0;
    std::string item_followed_;
};

} // namespace simulate
