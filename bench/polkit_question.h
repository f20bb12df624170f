// The baseline's question to polkit before a Set: may the caller do the action? Asked as kesad's
// mainline profile asks it, through polkit's client library, the answer coming from the main
// loop.
#pragma once

#include <functional>
#include <string>

#include "glib_owners.h"

namespace baseline {

class PolkitQuestion {
  public:
    // Told once: allowed, or refused (a failed check is a refusal, printed first).
    using Answer = std::function<void(bool allowed)>;

    // Reaches polkit on the system bus for `action`. Throws std::runtime_error when it cannot,
    // or when this build has no polkit client (it comes with the mainline component).
    explicit PolkitQuestion(std::string action);

    // Asks about the caller with the unique bus name `bus_name`, without interaction.
    void ask(const char *bus_name, Answer answer);

  private:
    std::string action_;
    kesa::ObjectOwner<GObject> authority_;
};

} // namespace baseline
