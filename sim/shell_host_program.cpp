/*
 * Starts the shell host as a LineProgram from its built-in path, with the current environment plus
 * the caller's variables set over it.
 */
#include "shell_host_program.h"

namespace sim {

namespace {

Environment over_current(const Environment &environment) {
    Environment result = current_environment();
    for (const auto &[name, value] : environment) {
        result[name] = value;
    }
    return result;
}

} // namespace

ShellHostProgram::ShellHostProgram(const Environment &environment,
                                   const std::vector<std::string> &arguments)
    : LineProgram(KESA_SHELL_HOST_PATH, "the shell host", over_current(environment), arguments) {}

} // namespace sim
