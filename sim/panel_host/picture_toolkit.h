// The toolkit set up for a window that is photographed: the same rendering and look wherever it
// runs, and still frames, so that a picture shows a state rather than a step of a transition.
#pragma once

namespace panelview {

// Before the toolkit starts (it reads these once): X11 on $DISPLAY, software rendering, the
// toolkit's own default settings rather than the desktop's, no accessibility bus and no portal.
void set_picture_environment();

// Once the toolkit has started: no animations, and the window's own icons found where the
// source tree keeps them, as the installed ones would be.
void apply_picture_settings();

} // namespace panelview
