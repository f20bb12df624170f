/*
 * Spawns a child with GLib, sends its output to per-process log files and tracks its exit by
 * polling waitpid without blocking. The exit status is cached once collected, so running(),
 * exit_status(), send_signal() and terminate() never wait on or signal a pid that has been reaped.
 * terminate(), also run by the destructor, escalates from SIGTERM to SIGKILL. process_alive()
 * serves processes that are not children, reading their state from /proc.
 */
#include "base/process.h"

#include "glib_owners.h"
#include "base/text_file.h"
#include "base/wait_until.h"

#include <glib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// O_CLOEXEC keeps the descriptor out of other children; O_TRUNC empties output left from an
// earlier run.
FileDescriptor open_output(const std::filesystem::path &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    return FileDescriptor(fd);
}

// Runs in the child before exec: end the child with this process, so that a crashed test
// leaves no servers behind. The child gets a process group of its own, so that Ctrl-C on a
// terminal reaches only this process, which then ends its children in order.
void die_with_parent(gpointer parent_pid) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never come, so the child
    // ends itself at once.
    if (getppid() != static_cast<pid_t>(GPOINTER_TO_INT(parent_pid))) {
        raise(SIGTERM);
    }
}

// The pointers stay valid only while `strings` lives unchanged; the final nullptr ends the array
// as exec expects.
std::vector<const char *> to_pointers(const std::vector<std::string> &strings) {
    std::vector<const char *> result;
    result.reserve(strings.size() + 1);
    for (const auto &text : strings) {
        result.push_back(text.c_str());
    }
    result.push_back(nullptr);
    return result;
}

// Signal deaths are mapped as a shell maps them: SIGKILL (9) gives 137.
int status_from_wait(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return 128 + WTERMSIG(wait_status);
    }
    return WEXITSTATUS(wait_status);
}

// An empty name falls back to the program's file name: "/usr/bin/dbus-daemon" gives "dbus-daemon".
std::string log_name_for(const std::string &log_name, const std::string &program) {
    if (!log_name.empty()) {
        return log_name;
    }
    return std::filesystem::path(program).filename().string();
}

} // namespace

Process::Process(ProcessSpec launch) : argv_(std::move(launch.argv)) {
    if (argv_.empty()) {
        throw std::runtime_error("cannot start a process without a program");
    }
    const std::string name = log_name_for(launch.log_name, argv_.front());
    stdout_path_ = launch.log_dir / (name + ".stdout");
    stderr_path_ = launch.log_dir / (name + ".stderr");
    const FileDescriptor out = open_output(stdout_path_);
    const FileDescriptor err = open_output(stderr_path_);

    const std::vector<std::string> envp_strings = to_envp(launch.environment);
    const auto argv = to_pointers(argv_);
    const auto envp = to_pointers(envp_strings);
    const std::string working_dir = launch.working_dir.string();
    GError *raw_error = nullptr;
    GPid child = 0;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves reaping to poll_exit, which needs the wait status; stdin -1
    // without an inherit flag gives the child /dev/null, and the child gets its own copies of the
    // log descriptors, so this process's copies close when the constructor ends.
    const gboolean started = g_spawn_async_with_pipes_and_fds(
        working_dir.empty() ? nullptr : working_dir.c_str(), argv.data(), envp.data(),
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), die_with_parent,
        GINT_TO_POINTER(getpid()), -1, out.get(), err.get(), nullptr, nullptr, 0, &child, nullptr,
        nullptr, nullptr, &raw_error);
    const kesa::ErrorOwner error(raw_error);
    if (!started) {
        throw std::runtime_error("cannot start " + command_line() + ": " + kesa::error_text(error.get()));
    }
    pid_ = child;
}

Process::~Process() {
    if (!terminate().has_value()) {
        std::fprintf(stderr, "sim: %s (pid %d) did not end; it is left behind\n",
                     command_line().c_str(), static_cast<int>(pid_));
    }
}

void Process::poll_exit() {
    if (status_.has_value()) {
        return;
    }
    int wait_status = 0;
    // WNOHANG makes a result of 0 mean still running; the status is stored once because a second
    // waitpid on a reaped pid would fail.
    const pid_t result = waitpid(pid_, &wait_status, WNOHANG);
    if (result == pid_) {
        status_ = status_from_wait(wait_status);
    } else if (result < 0 && errno != EINTR) {
        std::fprintf(stderr, "sim: waiting for %s (pid %d) failed: %s\n", command_line().c_str(),
                     static_cast<int>(pid_), std::strerror(errno));
        status_ = -1;
    }
}

bool Process::running() {
    poll_exit();
    return !status_.has_value();
}

std::optional<int> Process::exit_status() {
    poll_exit();
    return status_;
}

std::optional<int> Process::wait_for_exit(std::chrono::milliseconds deadline) {
    wait_until([this] { return !running(); }, deadline);
    return status_;
}

bool Process::send_signal(int signal) {
    // Checking first keeps a reaped pid, which may have been reused, from being signalled.
    if (!running()) {
        return false;
    }
    if (kill(pid_, signal) != 0) {
        std::fprintf(stderr, "sim: cannot signal %s (pid %d): %s\n", command_line().c_str(),
                     static_cast<int>(pid_), std::strerror(errno));
        return false;
    }
    return true;
}

std::optional<int> Process::terminate(std::chrono::milliseconds grace) {
    if (!running()) {
        return status_;
    }
    send_signal(SIGTERM);
    if (wait_for_exit(grace).has_value()) {
        return status_;
    }
    std::fprintf(stderr, "sim: %s (pid %d) ignored SIGTERM; killing it\n", command_line().c_str(),
                 static_cast<int>(pid_));
    send_signal(SIGKILL);
    // nullopt here means even SIGKILL did not end the child within 5 seconds.
    return wait_for_exit(std::chrono::seconds(5));
}

std::string Process::stdout_text() const {
    return read_text_file(stdout_path_);
}

std::string Process::stderr_text() const {
    return read_text_file(stderr_path_);
}

bool process_alive(pid_t pid) {
    const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself contain ')', so the last one is searched: in "42 (a) b) S
    // 1" the state 'S' sits two characters after it. Text too short to hold a state answers false.
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) {
        return false;
    }
    const char state = stat[name_end + 2];
    // 'Z' is a zombie and 'X' a dead process; either counts as not running.
    return state != 'Z' && state != 'X';
}

std::string Process::command_line() const {
    std::string result;
    for (const auto &argument : argv_) {
        // Arguments are joined with single spaces and no quoting, so the result is for messages
        // only.
        if (!result.empty()) {
            result += ' ';
        }
        result += argument;
    }
    return result;
}

} // namespace sim
