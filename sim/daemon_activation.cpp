/*
 * Makes kesad bus-activatable. A DaemonActivation lays out a service folder, a launcher script, a
 * pid file and log files under the handset's folder. install() writes the launcher and then a copy
 * of the build's activation file whose Exec line runs that launcher. Each instance the bus starts
 * appends its pid to the pid file; started_instances() reads the pids back, and end_instances()
 * uses them on destruction. The free helpers do the shell quoting and the Exec rewrite.
 */
#include "daemon_activation.h"

#include <glib.h>

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "base/bus_config.h"
#include "base/activated_process.h"
#include "glib_owners.h"
#include "base/text_file.h"
#include "kesa_names.h"

namespace sim {

namespace {

constexpr const char *kGeneratedActivationFile = KESA_ACTIVATION_FILE;
constexpr const char *kDaemonPath = KESAD_PATH;
constexpr const char *kLauncherName = "kesad-launcher";
constexpr const char *kExecKey = "Exec=";

// Absolute paths go into the launcher, so it does not rely on the PATH of the bus that starts it.
std::string program_in_path(const char *name) {
    const kesa::StringOwner found(g_find_program_in_path(name));
    if (!found) {
        throw std::runtime_error(std::string(name) + " is not in PATH");
    }
    return found.get();
}

} // namespace

// Example: it's becomes 'it'\''s', that is, close the quote, add an escaped quote, then reopen.
std::string shell_quoted(const std::string &text) {
    std::string result = "'";
    for (const char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::string activation_file_with_exec(const std::string &generated, const std::string &program) {
    std::istringstream lines(generated);
    std::string result;
    bool replaced = false;
    for (std::string line; std::getline(lines, line);) {
        // A prefix test: rfind at position 0 matches only lines that start with "Exec=", and every
        // such line is replaced.
        if (line.rfind(kExecKey, 0) == 0) {
            line = kExecKey + program;
            replaced = true;
        }
        result += line + "\n";
    }
    if (!replaced) {
        throw std::runtime_error("the activation file has no Exec line");
    }
    return result;
}

DaemonActivation::DaemonActivation(const std::filesystem::path &folder)
    : folder_(folder), service_dir_(folder / "system-services"), launcher_(folder / kLauncherName),
      pid_file_(folder / "kesad-activated.pids"), stdout_file_(folder / "kesad-activated.stdout"),
      stderr_file_(folder / "kesad-activated.stderr") {
    // Only the service folder exists now; the launcher comes with install(), and the logs with the
    // first start.
    std::filesystem::create_directories(service_dir_);
}

DaemonActivation::~DaemonActivation() {
    end_instances();
}

std::string DaemonActivation::bus_config_xml() const {
    return "  <servicedir>" + xml_escaped(service_dir_.string()) + "</servicedir>\n";
}

std::filesystem::path DaemonActivation::activation_file() const {
    return service_dir_ / (std::string(KESA_SERVICE_NAME) + ".service");
}

void DaemonActivation::install(const Environment &environment,
                               const std::filesystem::path &working_dir) {
    // env -i drops the bus's environment, so the daemon sees exactly the given variables.
    std::string command = "exec " + shell_quoted(program_in_path("env")) + " -i";
    for (const std::string &variable : to_envp(environment)) {
        command += " \\\n    " + shell_quoted(variable);
    }
    // "$@" passes on the bus's arguments. Because the shell execs, the daemon keeps the shell's
    // pid, which is the one echoed into the pid file.
    command += " \\\n    " + shell_quoted(program_in_path("umockdev-wrapper")) + " " +
               shell_quoted(kDaemonPath) + " \"$@\" \\\n    >>" +
               shell_quoted(stdout_file_.string()) + " 2>>" + shell_quoted(stderr_file_.string()) +
               "\n";
    write_text_file(launcher_,
                    "#!/bin/sh\n"
                    "# Started by the simulated handset's system bus to activate kesad: the bus\n"
                    "# passes its own environment, so the daemon's is set here.\n"
                    "cd " +
                        shell_quoted(working_dir.string()) + " || exit 1\n" + "echo $$ >>" +
                        shell_quoted(pid_file_.string()) + "\n" + command);
    // Mode 0755, so that the bus can execute the script.
    std::filesystem::permissions(
        launcher_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);

    const std::string generated = read_text_file(kGeneratedActivationFile);
    if (generated.empty()) {
        throw std::runtime_error(std::string("the build's activation file ") +
                                 kGeneratedActivationFile + " is missing or empty");
    }
    // Written after the launcher, so the bus never finds an Exec line that points at a script not
    // yet there.
    write_text_file(activation_file(), activation_file_with_exec(generated, launcher_.string()));
}

std::vector<pid_t> DaemonActivation::started_instances() const {
    std::vector<pid_t> pids;
    std::istringstream lines(read_text_file(pid_file_));
    for (std::string line; std::getline(lines, line);) {
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
        // Lines that are partial, non-numeric or not positive are skipped; a missing pid file
        // gives no pids.
        if (error == std::errc() && end == line.data() + line.size() && pid > 0) {
            pids.push_back(pid);
        }
    }
    return pids;
}

std::string DaemonActivation::stderr_text() const {
    return read_text_file(stderr_file_);
}

void DaemonActivation::end_instances() const {
    for (const pid_t pid : started_instances()) {
        /* The names an instance carries on its way from the launcher to the daemon (a
         * command name holds at most 15 characters). */
        end_activated_process(pid, {kLauncherName, "env", "umockdev-wrappe", "kesad"});
    }
}

} // namespace sim
