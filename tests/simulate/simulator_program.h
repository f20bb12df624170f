// kesa-simulate as a child process with pipes: lines in, lines out, in a process group of its
// own (as a terminal's foreground job) and with a temporary folder of its own.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "glib_owners.h"
#include "base/temp_dir.h"

namespace simulate_test {

class SimulatorProgram {
  public:
    // Starts kesa-simulate with `arguments`, TMPDIR set to a folder of this object's, and no
    // DISPLAY (so the status menu goes to a virtual X server). Throws std::runtime_error when
    // it cannot be started.
    explicit SimulatorProgram(const std::vector<std::string> &arguments);
    // Ends the program (SIGTERM) if it still runs, and reaps it.
    ~SimulatorProgram();
    SimulatorProgram(const SimulatorProgram &) = delete;
    SimulatorProgram &operator=(const SimulatorProgram &) = delete;

    bool send(const std::string &line);
    // End of input.
    void close_input();
    // Ctrl-C on a terminal: SIGINT to every process of the program's group.
    bool interrupt();

    // Waits until a line of standard output equals `line`.
    bool wait_for_line(const std::string &line, std::chrono::milliseconds deadline);
    // Waits for the program to end; its exit status, nullopt when it did not end in time.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline);
    // Waits until its standard output and error are read to their end, which comes when the
    // program and everything that inherited them have ended.
    bool wait_for_output_end(std::chrono::milliseconds deadline);

    const std::vector<std::string> &out_lines() const { return out_lines_; }
    const std::vector<std::string> &err_lines() const { return err_lines_; }
    // The value of `export NAME='value'` as the program printed it; empty when it did not.
    std::string exported(const std::string &name) const;
    // The folder given as TMPDIR.
    const std::filesystem::path &temp_folder() const { return temp_folder_; }

  private:
    struct Reader;

    bool exited();

    sim::TempDir own_folder_;
    std::filesystem::path temp_folder_;
    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    pid_t pid_ = -1;
    std::optional<int> status_;
    kesa::ObjectOwner<GOutputStream> input_;
    std::vector<std::string> out_lines_;
    std::vector<std::string> err_lines_;
    int open_streams_ = 0;
};

} // namespace simulate_test
