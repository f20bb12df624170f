// kesa-panel's window shown beside the narration: the panel host on a display.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/x_server.h"
#include "handset.h"
#include "panel_host_program.h"
#include "transmitter_window.h"

namespace simulate {

// Held by reference, so the handset must outlive this window.
class TransmitterWindowScreen final : public TransmitterWindow {
  public:
    // See show_transmitter_window().
    TransmitterWindowScreen(sim::Handset &handset, const std::string &display,
                            std::filesystem::path screenshot_dir);

    void capture(const std::string &step) override;

  private:
    bool shows_daemon_state();
    void tell_toasts();

    sim::Handset &handset_;
    std::filesystem::path screenshot_dir_;
    // Declared before host_: members are destroyed in reverse order, so the host program is
    // destroyed before the display it runs on.
    std::unique_ptr<sim::XServer> virtual_display_;
    std::unique_ptr<sim::PanelHostProgram> host_;
    // Both counters start at zero for each new window.
    int count_ = 0;
    std::size_t lines_told_ = 0;
};

} // namespace simulate
