// A build without the handset component has no status menu to show: the plug-in and the shell
// host come with that component.
#include "status_menu.h"

#include <iostream>

namespace simulate {

std::unique_ptr<StatusMenu> show_status_menu(sim::Handset &, const std::filesystem::path &) {
    std::cout << "No status menu: it comes with the handset component, which this build "
                 "leaves out; the narration follows the daemon alone, with no screenshots."
              << std::endl;
    return nullptr;
}

} // namespace simulate
