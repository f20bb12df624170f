// Processes the test did not spawn itself but that were started on its behalf, e.g. by a bus
// that activated a service: they can be looked at and ended by id, but not waited for.
#pragma once

#include "base/process.h"

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace sim {

// The process's command name (its /proc comm), empty when it is gone.
std::string process_name(pid_t pid);

// Ends the process by its id: SIGTERM, then SIGKILL when it has not ended within five seconds,
// and waits until it is gone (its own parent reaps it). Checks first that its command name is
// one of `programs` (a process on its way through exec may still carry an earlier name), so
// that a reused id is left alone; does nothing for a process that has already ended.
void end_activated_process(pid_t pid, std::initializer_list<std::string_view> programs);

} // namespace sim
