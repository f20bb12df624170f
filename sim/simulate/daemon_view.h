// The daemon as the narration sees it: who owns its name, and its properties.
#pragma once

#include <optional>
#include <string>

#include "status_text.h"
#include "handset.h"

namespace simulate {

// Reads on the connection of the handset's recorder, so that a reply comes after every signal
// the daemon sent before it, and without having the bus start the daemon: looking must not
// wake a daemon that ended itself.
class DaemonView {
  public:
    explicit DaemonView(sim::Handset &handset) : handset_(handset) {}

    // The unique bus name owning "com.kavri.KESa"; empty when nobody does.
    std::string owner();
    // Every property; nullopt when the daemon does not answer (it is not running).
    std::optional<kesactl::DeviceStatus> read();

  private:
    sim::Handset &handset_;
};

// What the status menu shows for this state of the daemon, as the shell host prints it.
std::string expected_status_menu_item(const std::optional<kesactl::DeviceStatus> &status);

} // namespace simulate
