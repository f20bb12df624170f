// Bus activation of kesad in the simulated handset: the system bus starts the daemon on the
// first call to its name, as the handset's bus does from the installed activation file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/environment.h"

namespace sim {

// Owns a service folder for the handset's system bus and what goes into it: the activation
// file that the build generates, with its Exec line pointing at a launcher script of the
// handset's own. The bus starts the launcher with the bus's own environment, so the script
// carries the daemon's: it changes into the handset's folder, records its pid, and replaces
// itself with kesad under umockdev-wrapper (the pid stays the daemon's), appending the daemon's
// output to log files of the handset. Every instance the bus started is ended when this object
// goes away; the bus's helper process, their parent, reaps them.
class DaemonActivation {
  public:
    // Creates the service folder under `folder` (the handset's); nothing is activatable yet.
    explicit DaemonActivation(const std::filesystem::path &folder);
    // Ends every instance that still runs (end_instances()).
    ~DaemonActivation();
    DaemonActivation(const DaemonActivation &) = delete;
    DaemonActivation &operator=(const DaemonActivation &) = delete;

    // The bus configuration lines that add the service folder to a bus.
    std::string bus_config_xml() const;

    // Writes the launcher, which runs kesad with exactly `environment` in `working_dir`, and
    // then the activation file: from the next call to the daemon's name on, the bus starts it.
    // Throws std::runtime_error when the generated activation file is missing or has no Exec
    // line, or when a file cannot be written.
    void install(const Environment &environment, const std::filesystem::path &working_dir);

    // The pids of the instances the bus has started so far, in the order they started.
    std::vector<pid_t> started_instances() const;
    // The standard error of every instance, appended in the order they wrote it.
    std::string stderr_text() const;
    // The installed activation file.
    std::filesystem::path activation_file() const;

    // Ends every started instance that still runs (SIGTERM, then SIGKILL) and waits until it
    // is gone.
    void end_instances() const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path service_dir_;
    std::filesystem::path launcher_;
    std::filesystem::path pid_file_;
    std::filesystem::path stdout_file_;
    std::filesystem::path stderr_file_;
};

// The activation file `generated` (the build's) with the value of its Exec line replaced by
// `program`; every other line is kept as it is. Throws std::runtime_error when it has no
// Exec line.
std::string activation_file_with_exec(const std::string &generated, const std::string &program);

// `text` quoted for a POSIX shell: in single quotes, each single quote written as '\''.
std::string shell_quoted(const std::string &text);

} // namespace sim
