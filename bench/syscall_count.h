// The system calls a service makes for some work, counted by strace attached to it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace bench {

// Calls by system call name, e.g. {"recvmsg", 2000}.
using SyscallCounts = std::map<std::string, std::uint64_t>;

// Attaches `strace -c -f` to the process (all its threads), runs `work`, detaches and answers
// the calls counted meanwhile. Throws std::runtime_error when strace cannot attach or gives no
// summary.
SyscallCounts count_syscalls(pid_t pid, const std::function<void()> &work);

} // namespace bench
