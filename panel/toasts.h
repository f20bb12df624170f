// Messages shown in the window, over its content: a refused change, a typing mistake, the
// service's Error signal. Never a dialog, which would stop the person's work.
#pragma once

#include <adwaita.h>

#include <string>

namespace kesapanel {

// Shows `text` as a toast on `overlay`. Its label wraps (a phone's width holds a short line
// only) and is named "toast-label". The overlay owns the toast; the pointer is for a weak
// reference.
AdwToast *show_toast(AdwToastOverlay *overlay, const std::string &text);

} // namespace kesapanel
