// The shell host program as a child process, driven through its standard input and output.
#pragma once

#include <string>
#include <vector>

#include "base/environment.h"
#include "line_program.h"

namespace sim {

// Runs kesa-shell-host, which takes the command lines "screenshot FILE", "tap", "view" and
// "quit". The destructor ends the program.
class ShellHostProgram : public LineProgram {
  public:
    // Starts it in this process's environment with `environment` set over it. Throws
    // std::runtime_error when the program cannot be started.
    ShellHostProgram(const Environment &environment, const std::vector<std::string> &arguments);
};

} // namespace sim
