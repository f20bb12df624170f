/*
 * Finds the processes handed to this test process by scanning /proc for entries whose parent pid
 * is its own, ends those still running, and lists what a folder still holds. adopt_orphans has to
 * be called before the simulator starts, so that orphans are reparented here.
 * end_adopted_processes then waits up to the grace for every adopted process to become a zombie,
 * sends SIGTERM to the rest, and reaps each one.
 */
#include "leftovers.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/wait_until.h"

namespace simulate_test {

namespace {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
};

// Fields of /proc/PID/stat after the command name in parentheses: state, parent pid, ...
bool read_entry(const std::filesystem::path &stat_file, ProcessEntry &entry) {
    std::ifstream file(stat_file);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The last ')' closes the command name, which may itself hold ')' or spaces; only the fields
    // after it are parsed.
    const std::size_t end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) {
        return false;
    }
    std::istringstream rest(text.substr(end_of_name + 1));
    rest >> entry.state >> entry.parent;
    // The pid comes from the directory name: /proc/1234/stat gives 1234.
    entry.pid = static_cast<pid_t>(std::stoi(stat_file.parent_path().filename().string()));
    // False when the state or parent pid could not be read, for example from a process that
    // vanished mid-read.
    return static_cast<bool>(rest);
}

std::string command_line(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Arguments in cmdline are separated by NUL bytes, and each one becomes a space, so the text
    // keeps a trailing space.
    for (char &c : text) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return text;
}

std::vector<ProcessEntry> children() {
    std::vector<ProcessEntry> found;
    for (const auto &item : std::filesystem::directory_iterator("/proc")) {
        const std::string name = item.path().filename().string();
        // Only all-digit entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        ProcessEntry entry;
        if (read_entry(item.path() / "stat", entry) && entry.parent == getpid()) {
            found.push_back(entry);
        }
    }
    return found;
}

bool all_ended() {
    for (const ProcessEntry &child : children()) {
        // A zombie ('Z') has already ended and waits only to be reaped.
        if (child.state != 'Z') {
            return false;
        }
    }
    return true;
}

} // namespace

void adopt_orphans() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        throw std::runtime_error("cannot become the reaper of orphans");
    }
}

std::vector<std::string> end_adopted_processes(std::chrono::milliseconds grace) {
    // The result is not used: the loop below checks each child's state again.
    sim::wait_until(all_ended, grace);
    std::vector<std::string> running;
    for (const ProcessEntry &child : children()) {
        if (child.state != 'Z') {
            running.push_back(std::to_string(child.pid) + " " + command_line(child.pid));
            kill(child.pid, SIGTERM);
        }
        // Reaps every child, zombie or signalled; for a signalled one it blocks until that child
        // exits.
        waitpid(child.pid, nullptr, 0);
    }
    return running;
}

std::vector<std::string> entries_left(const std::filesystem::path &folder) {
    std::vector<std::string> entries;
    for (const auto &item : std::filesystem::directory_iterator(folder)) {
        entries.push_back(item.path().filename().string());
    }
    return entries;
}

} // namespace simulate_test
