// Reading the simulator's output: the narration after the handset is ready, its sections, and
// what the program left behind.
#pragma once

#include <string>
#include <vector>

#include "simulator_program.h"

namespace simulate_test {

inline constexpr const char *kReady =
    "Type help for the commands; the end of the input or Ctrl-C ends the session.";

// The narration after the handset is ready: what a script makes happen, without the folders,
// bus addresses and display numbers of one run.
std::vector<std::string> narration(const std::vector<std::string> &lines);

// The lines from the first that equals `from` up to the first after it that equals `to`.
std::vector<std::string> section(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to);

// The line after `heading` that starts with `prefix`, without the prefix; empty when none.
std::string printed_after(const std::vector<std::string> &lines, const std::string &heading,
                          const std::string &prefix);

// Right after the program ended (a GoogleTest expectation): no process it left behind (one
// left would be handed to the test and keep its output open) and no temporary folder.
void expect_nothing_left(SimulatorProgram &program);

} // namespace simulate_test
