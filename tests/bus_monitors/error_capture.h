// Standard error of this process, caught while the capture lives: the lines the daemon's
// report module prints.
#pragma once

#include "base/temp_dir.h"

#include <string>

namespace bus_monitors {

class ErrorCapture {
  public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    // What has been printed so far.
    std::string text() const;
    // How often `line` has been printed as a whole line so far.
    int count(const std::string &line) const;

  private:
    sim::TempDir folder_;
    int saved_fd_ = -1;
};

} // namespace bus_monitors
