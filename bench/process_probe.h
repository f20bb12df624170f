// Readings of a running service process from /proc, and pinning it to a CPU.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace bench {

// Pins every thread of the process to `cpu` with taskset; throws std::runtime_error on failure.
void pin_to_cpu(pid_t pid, int cpu);

// Context switches of all the process's threads so far (voluntary and involuntary): each time a
// thread that slept was woken counts once.
std::uint64_t context_switches(pid_t pid);

// Private memory (USS) in KiB: the private clean and dirty pages of smaps_rollup.
std::uint64_t private_memory_kib(pid_t pid);

// Resident memory (RSS) in KiB: every page of the process in memory, shared ones included
// (VmRSS).
std::uint64_t resident_memory_kib(pid_t pid);

} // namespace bench
