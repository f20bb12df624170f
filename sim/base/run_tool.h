// Running a command-line tool to completion.
#pragma once

#include "base/process.h"

#include <chrono>
#include <string>

namespace sim {

struct ToolOutput {
    int status = 0; // exit code, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs the tool described by `launch` and dispatches the default main context until it ends.
// Throws std::runtime_error when it cannot be started or has not ended within `deadline`
// (it is killed then); a non-zero status is the caller's to judge.
ToolOutput run_tool(ProcessSpec launch, std::chrono::milliseconds deadline);

} // namespace sim
