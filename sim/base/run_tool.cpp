/*
 * Runs one tool to its end within a deadline. On timeout it ends the tool and throws with the
 * tool's standard error; otherwise it returns the status and both outputs.
 */
#include "base/run_tool.h"

#include <stdexcept>

namespace sim {

ToolOutput run_tool(ProcessSpec launch, std::chrono::milliseconds deadline) {
    Process tool(std::move(launch));
    const auto status = tool.wait_for_exit(deadline);
    if (!status.has_value()) {
        tool.terminate();
        throw std::runtime_error(tool.command_line() + " did not end within " +
                                 std::to_string(deadline.count()) + " ms; its standard error:\n" +
                                 tool.stderr_text());
    }
    return {*status, tool.stdout_text(), tool.stderr_text()};
}

} // namespace sim
