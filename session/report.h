// The agent's lines on standard error: one line for each thing that went wrong.
#pragma once

#include <string>

namespace kesasession {

// Prints "kesa-session: TEXT" and a newline to standard error.
void report(const std::string &text);

} // namespace kesasession
