// The program kesa-panel: one window, following the service on the system bus or, with
// --address, on another bus (a test's or the simulator's).
#pragma once

namespace kesapanel {

constexpr const char *kApplicationId = "com.kavri.KESa.Panel";

// Runs the application to its end; its exit status.
int run_panel_application(int argc, char **argv);

} // namespace kesapanel
