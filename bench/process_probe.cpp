/*
 * Reads a process's context switches and memory from the "Key: value" lines of its /proc files,
 * and pins it to a CPU by running taskset with a ten-second limit. Every reading goes through
 * sum_of_fields. That helper adds up the numbers after the chosen keys and throws
 * std::runtime_error when a file cannot be opened.
 */
#include "process_probe.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/environment.h"
#include "base/run_tool.h"
#include "base/temp_dir.h"

namespace bench {
namespace {

/* The sum of the values of the lines starting with any of `keys` ("Key:   123 ..."). */
template <std::size_t N>
std::uint64_t sum_of_fields(const std::filesystem::path &file, const std::string (&keys)[N]) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::uint64_t total = 0;
    for (std::string line; std::getline(in, line);) {
        for (const std::string &key : keys) {
            // rfind at position 0 matches a key only at the start of a line. stoull skips the
            // spaces after the key and stops at a unit such as "kB", so "VmRSS:    5120 kB" adds
            // 5120.
            if (line.rfind(key, 0) == 0) {
                total += std::stoull(line.substr(key.size()));
            }
        }
    }
    return total;
}

} // namespace

void pin_to_cpu(pid_t pid, int cpu) {
    sim::TempDir logs;
    sim::ToolOutput result =
        sim::run_tool(sim::ProcessSpec{{"taskset", "--all-tasks", "--cpu-list", "--pid",
                                        std::to_string(cpu), std::to_string(pid)},
                                       sim::server_environment(),
                                       logs.path(),
                                       "taskset",
                                       {}},
                      std::chrono::seconds(10));
    if (result.status != 0) {
        throw std::runtime_error("taskset failed: " + result.err);
    }
}

std::uint64_t context_switches(pid_t pid) {
    static const std::string keys[] = {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"};
    std::uint64_t total = 0;
    // Each entry of /proc/PID/task is one thread with its own counters, so the total covers every
    // thread listed when the loop runs.
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        total += sum_of_fields(task.path() / "status", keys);
    }
    return total;
}

std::uint64_t private_memory_kib(pid_t pid) {
    static const std::string keys[] = {"Private_Clean:", "Private_Dirty:", "Private_Hugetlb:"};
    return sum_of_fields("/proc/" + std::to_string(pid) + "/smaps_rollup", keys);
}

std::uint64_t resident_memory_kib(pid_t pid) {
    static const std::string keys[] = {"VmRSS:"};
    return sum_of_fields("/proc/" + std::to_string(pid) + "/status", keys);
}

} // namespace bench
