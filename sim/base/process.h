// A child process of the test: a server, a tool or the daemon under test.
#pragma once

#include "base/environment.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ProcessSpec {
    // Program and arguments; a program name without a slash is looked up in PATH.
    std::vector<std::string> argv;
    // The complete environment of the child (see current_environment_without()).
    Environment environment;
    // Folder receiving the child's output as LOG_NAME.stdout and LOG_NAME.stderr.
    std::filesystem::path log_dir;
    // Stem of the output files; empty: the file name of argv[0].
    std::string log_name;
    // Working directory of the child; empty: the working directory of this process.
    std::filesystem::path working_dir;
};

// Starts the child at construction; standard input is /dev/null, standard output and error
// go to files (truncated at start) that can be read at any time. The child gets SIGTERM if
// this process dies first, and has a process group of its own: a terminal's Ctrl-C is for this
// process, which ends its children in order. The destructor terminates and reaps it. Only this
// child is ever signalled, by its pid. Neither copyable nor movable: hold it in a unique_ptr or
// optional.
class Process {
  public:
    // Throws std::runtime_error (with the reason) when the child cannot be started.
    explicit Process(ProcessSpec launch);
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return pid_; }

    // Whether the child has not exited yet (reaps it when it has).
    bool running();

    // The exit status once the child has ended: its exit code, or 128 + signal number when a
    // signal ended it; nullopt while it runs. Does not wait.
    std::optional<int> exit_status();

    // Dispatches the default main context until the child exits or `deadline` passes;
    // answers the exit status as exit_status() does.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline);

    // SIGTERM, then SIGKILL when the child has not exited within `grace`; waits for it and
    // answers its exit status (nullopt only if even SIGKILL did not end it in time). Does
    // nothing but answer the status when the child has already exited.
    std::optional<int> terminate(std::chrono::milliseconds grace = std::chrono::seconds(5));

    // Sends `signal` to the child if it still runs; answers whether it was sent.
    bool send_signal(int signal);

    std::string stdout_text() const;
    std::string stderr_text() const;
    const std::filesystem::path &stdout_path() const { return stdout_path_; }
    const std::filesystem::path &stderr_path() const { return stderr_path_; }

    // The command line, for messages.
    std::string command_line() const;

  private:
    void poll_exit();

    std::vector<std::string> argv_;
    std::filesystem::path stdout_path_;
    std::filesystem::path stderr_path_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Whether the process with this id still runs: it exists and is not a zombie waiting for its
// parent. For processes that are not this process's children (activated services).
bool process_alive(pid_t pid);

} // namespace sim
