// A program of the simulation driven through its standard input and output: command lines go
// in, the lines it prints are collected while the default main context runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "base/environment.h"
#include "glib_owners.h"

namespace sim {

class LineProgram {
  public:
    // Starts the program at `path` with `arguments`, in `environment` only. `what` names it in
    // messages ("the shell host"). Throws std::runtime_error when it cannot be started.
    LineProgram(const std::string &path, std::string what, const Environment &environment,
                const std::vector<std::string> &arguments);
    // Ends the program.
    ~LineProgram();
    LineProgram(const LineProgram &) = delete;
    LineProgram &operator=(const LineProgram &) = delete;

    // Sends one command line; false, with the reason printed, when it could not be sent.
    bool send(const std::string &command);
    // Waits until the program has printed exactly `line`.
    bool wait_for_line(const std::string &line, std::chrono::milliseconds deadline);
    // The last printed line that starts with `prefix`, empty when none.
    std::string last_line_starting(const std::string &prefix) const;
    // Waits for the program to end; its exit status, or -1 when it did not end in time.
    int wait_for_exit(std::chrono::milliseconds deadline);

    // Every line printed so far, in order.
    const std::vector<std::string> &lines() const { return lines_; }

  private:
    void read_next_line();
    static void on_line(GObject *stream, GAsyncResult *result, gpointer data);

    std::string what_;
    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    kesa::ObjectOwner<GSubprocess> process_;
    kesa::ObjectOwner<GDataInputStream> output_;
    std::vector<std::string> lines_;
    bool exited_ = false;
};

} // namespace sim
