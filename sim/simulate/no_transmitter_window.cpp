// A build without the window component has no kesa-panel window to show.
#include "transmitter_window.h"

#include <iostream>

namespace simulate {

std::unique_ptr<TransmitterWindow> show_transmitter_window(sim::Handset &, const std::string &,
                                                           const std::filesystem::path &) {
    std::cout << "No kesa-panel window: it comes with the window component, which this build "
                 "leaves out; the narration goes on without it."
              << std::endl;
    return nullptr;
}

} // namespace simulate
