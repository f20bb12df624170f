// Where the service stands when it is not simply running: a page in place of the controls while
// they cannot be used (connecting, not installed, unreachable), and a note above the controls
// while it is stopped. The service ends itself when idle and any change starts it again, so
// the controls stay usable then.
#pragma once

#include <adwaita.h>

#include <functional>
#include <string>

#include "transmitter.h"

namespace kesapanel {

class PresenceView {
  public:
    explicit PresenceView(std::function<void()> retry);
    PresenceView(const PresenceView &) = delete;
    PresenceView &operator=(const PresenceView &) = delete;

    GtkWidget *page() const { return page_; }
    GtkWidget *note() const { return note_; }
    // Fills the page and the note; whether the controls can be used (else the page is shown).
    // `have_status`: the service's values have been read at least once.
    bool show(kesaclient::Presence presence, const std::string &detail, bool have_status);

  private:
    static void on_retry(GtkButton *button, PresenceView *self);

    GtkWidget *page_;
    GtkWidget *retry_;
    GtkWidget *note_;
    std::function<void()> retry_requested_;
};

} // namespace kesapanel
