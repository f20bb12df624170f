/*
 * Ends a process the test knows only by its id. process_name reads the command name from /proc,
 * and end_activated_process checks it against the expected programs. It then sends SIGTERM, waits
 * up to five seconds, and only then sends SIGKILL, polling process_alive through wait_until.
 */
#include "base/activated_process.h"

#include "base/process.h"
#include "base/text_file.h"
#include "base/wait_until.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sim {

std::string process_name(pid_t pid) {
    std::string name = read_text_file("/proc/" + std::to_string(pid) + "/comm");
    // The comm text ends in a newline, which is removed so that the name compares equal to a plain
    // program name.
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

void end_activated_process(pid_t pid, std::initializer_list<std::string_view> programs) {
    if (!process_alive(pid)) {
        return;
    }
    const std::string program = process_name(pid);
    // A name not among programs leaves the process alone, with a line on standard error.
    if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
        std::fprintf(stderr, "sim: process %d is %s, not the program started; left alone\n",
                     static_cast<int>(pid), program.c_str());
        return;
    }
    kill(pid, SIGTERM);
    if (wait_until([pid] { return !process_alive(pid); }, std::chrono::seconds(5))) {
        return;
    }
    std::fprintf(stderr, "sim: %s (pid %d) ignored SIGTERM; killing it\n", program.c_str(),
                 static_cast<int>(pid));
    kill(pid, SIGKILL);
    // After two more seconds it gives up and only reports, so the whole ending waits about seven
    // seconds at most.
    if (!wait_until([pid] { return !process_alive(pid); }, std::chrono::seconds(2))) {
        std::fprintf(stderr, "sim: %s (pid %d) did not end\n", program.c_str(),
                     static_cast<int>(pid));
    }
}

} // namespace sim
