// The shell host program as a child process, driven through its standard input and output.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "base/environment.h"
#include "glib_owners.h"

namespace sim {

// Runs kesa-shell-host with pipes to its standard input and output. Lines it prints are
// collected while the default main context runs. The destructor ends the program.
class ShellHostProgram {
  public:
    // Throws std::runtime_error when the program cannot be started.
    ShellHostProgram(const Environment &environment, const std::vector<std::string> &arguments);
    ~ShellHostProgram();
    ShellHostProgram(const ShellHostProgram &) = delete;
    ShellHostProgram &operator=(const ShellHostProgram &) = delete;

    // Sends one command line ("screenshot FILE", "tap", "view", "quit"); false when it failed.
    bool send(const std::string &command);
    // Waits until the program has printed exactly `line`.
    bool wait_for_line(const std::string &line, std::chrono::milliseconds deadline);
    // The last printed line that starts with `prefix`, empty when none.
    std::string last_line_starting(const std::string &prefix) const;
    // Waits for the program to end; its exit status, or -1 when it did not end in time.
    int wait_for_exit(std::chrono::milliseconds deadline);

    const std::vector<std::string> &lines() const { return lines_; }

  private:
    void read_next_line();
    static void on_line(GObject *stream, GAsyncResult *result, gpointer data);

    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    kesa::ObjectOwner<GSubprocess> process_;
    kesa::ObjectOwner<GDataInputStream> output_;
    std::vector<std::string> lines_;
    bool exited_ = false;
};

} // namespace sim
