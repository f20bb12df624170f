// Opens the transmitter's window through its desktop file, found in the applications folders
// of XDG_DATA_DIRS, as the desktop itself would start it.
#pragma once

namespace kesasession {

inline constexpr const char *kWindowDesktopFile = "com.kavri.KESa.Panel.desktop";

// Starts the window; a missing desktop file or a failed start is one line on standard error.
void open_window();

} // namespace kesasession
