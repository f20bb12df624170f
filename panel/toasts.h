// Messages shown in the window, over its content: a refused change, a typing mistake, the
// service's Error signal. Never a dialog, which would stop the person's work.
#pragma once

#include <adwaita.h>

#include <memory>
#include <string>
#include <vector>

namespace kesapanel {

// The messages of one toast overlay. Each is a toast whose label wraps (a phone's width holds
// a short line only) and is named "toast-label"; the overlay owns it.
class Messages {
  public:
    explicit Messages(AdwToastOverlay *overlay) : overlay_(overlay) {}
    ~Messages();
    Messages(const Messages &) = delete;
    Messages &operator=(const Messages &) = delete;

    void show(const std::string &text);
    // Takes away the messages shown so far, the one in view and those waiting.
    void dismiss_all();

  private:
    AdwToastOverlay *overlay_;
#if !ADW_CHECK_VERSION(1, 7, 0)
    // Before libadwaita 1.7 the overlay cannot dismiss all: the toasts it still holds, through
    // weak references (null once the overlay has let go of one).
    std::vector<std::unique_ptr<AdwToast *>> shown_;
#endif
};

} // namespace kesapanel
