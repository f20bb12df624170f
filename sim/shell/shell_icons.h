// The simulated platform's icons (the artwork that a handset's icon theme provides).
#pragma once

#include <string>

namespace shell {

// Adds the simulator's own icon folder to the default icon theme; done once per process.
void add_simulator_icons();

// Adds another folder of icons (files named ICON-NAME.svg or .png) to the default icon theme.
void add_icon_dir(const std::string &dir);

} // namespace shell
