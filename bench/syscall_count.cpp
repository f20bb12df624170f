#include "syscall_count.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/environment.h"
#include "base/process.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

/* The summary's rows: "% time  seconds  usecs/call  calls  [errors]  syscall"; the errors
 * column is blank when there were none, so calls is the fourth word and the name the last. */
SyscallCounts read_summary(const std::filesystem::path &file) {
    std::ifstream in(file);
    SyscallCounts counts;
    bool in_table = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("------")) {
            in_table = !in_table && counts.empty();
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) {
            row.push_back(word);
        }
        if (in_table && row.size() >= 5 && row.back() != "total") {
            counts[row.back()] += std::stoull(row[3]);
        }
    }
    if (counts.empty()) {
        throw std::runtime_error("strace gave no summary in " + file.string());
    }
    return counts;
}

} // namespace

SyscallCounts count_syscalls(pid_t pid, const std::function<void()> &work) {
    sim::TempDir folder;
    const std::filesystem::path summary = folder.path() / "summary";
    sim::Process strace(
        sim::ProcessSpec{{"strace", "-c", "-f", "-o", summary.string(), "-p", std::to_string(pid)},
                         sim::server_environment(),
                         folder.path(),
                         "strace",
                         {}});
    /* strace says so once it has attached to every thread. */
    if (!sim::wait_until([&] { return strace.stderr_text().find("attached") != std::string::npos; },
                         10s)) {
        throw std::runtime_error("strace did not attach to " + std::to_string(pid) + ": " +
                                 strace.stderr_text());
    }
    work();
    /* Interrupted, strace detaches and writes its summary. */
    strace.send_signal(SIGINT);
    if (!strace.wait_for_exit(10s)) {
        throw std::runtime_error("strace did not detach from " + std::to_string(pid));
    }
    return read_summary(summary);
}

} // namespace bench
