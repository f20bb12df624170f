// An X server of the test's own: Xvfb on a display number it picks itself.
#pragma once

#include "base/process.h"
#include "base/temp_dir.h"

#include <chrono>
#include <memory>
#include <string>

namespace sim {

class XServer {
  public:
    // Starts Xvfb and waits until it accepts connections. Throws std::runtime_error (with the
    // server's standard error) when it does not come up within `deadline`.
    explicit XServer(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Ends the server.
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The value for DISPLAY, e.g. ":3".
    const std::string &display() const { return display_; }

  private:
    TempDir folder_;
    std::unique_ptr<Process> server_;
    std::string display_;
};

} // namespace sim
