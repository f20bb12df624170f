// What a program left behind when it ended: processes and files.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace simulate_test {

// Makes this process the reaper of orphans: every process its children leave running is
// handed to it when its parent ends, so that the test can see it.
void adopt_orphans();

// The processes handed to this process that still run after `grace` ("pid command line"),
// which are then ended (SIGTERM) and reaped, as are those that ended. The grace lets a process
// that was told to end (Ctrl-C reaches the whole process group) finish ending. Call it once
// this process's own children have been waited for.
std::vector<std::string> end_adopted_processes(std::chrono::milliseconds grace);

// The entries left in `folder`.
std::vector<std::string> entries_left(const std::filesystem::path &folder);

} // namespace simulate_test
