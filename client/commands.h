// Carrying out one kesactl command line against the service.
#pragma once

#include "command_line.h"
#include "exit_status.h"

namespace kesactl {

// Connects to the chosen bus and runs the command: results go to standard output, the
// service's refusals and the bus's reasons to standard error, one line each.
ExitStatus run_command(const Invocation &invocation);

} // namespace kesactl
