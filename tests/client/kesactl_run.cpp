/*
 * Builds kesactl command lines and runs each as a child process, collecting its exit status and
 * both output streams. run_kesactl puts the handset's bus address in front through at_handset,
 * run_kesactl_plain passes the arguments unchanged, and run_kesactl_at_terminal wraps the command
 * in script(1) so kesactl gets a terminal. All three end in run_program, which waits up to 60
 * seconds.
 */
#include "kesactl_run.h"

#include "base/process.h"
#include "glib_owners.h"

namespace client_test {

// Taken by value, so the insertion at the front leaves the caller's vector as it was.
std::vector<std::string> at_handset(sim::Handset &handset, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--address", handset.system_bus().address()});
    return arguments;
}

namespace {

ClientRun run_program(const std::vector<std::string> &argv, const std::filesystem::path &log_dir) {
    sim::Process client({argv, sim::server_environment(), log_dir, "kesactl", {}});
    ClientRun run;
    // The outputs are read after the wait, so they hold everything the process wrote before it
    // ended or the time ran out.
    run.status = client.wait_for_exit(std::chrono::seconds(60));
    run.out = client.stdout_text();
    run.err = client.stderr_text();
    return run;
}

} // namespace

ClientRun run_kesactl_plain(const std::vector<std::string> &arguments,
                            const std::filesystem::path &log_dir) {
    std::vector<std::string> argv = {KESACTL_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv, log_dir);
}

ClientRun run_kesactl_at_terminal(sim::Handset &handset,
                                  const std::vector<std::string> &arguments) {
    std::string command = KESACTL_PATH;
    for (const std::string &argument : at_handset(handset, arguments)) {
        // script runs a single command string through a shell, so each argument is quoted; "Now
        // playing on kesa" stays one argument.
        kesa::StringOwner quoted(g_shell_quote(argument.c_str()));
        command += std::string(" ") + quoted.get();
    }
    // --return makes script exit with kesactl's status, --quiet keeps script's own messages out of
    // `out`, and the typescript goes to /dev/null.
    return run_program({"script", "--quiet", "--return", "--command", command, "/dev/null"},
                       handset.folder());
}

ClientRun run_kesactl(sim::Handset &handset, const std::vector<std::string> &arguments) {
    return run_kesactl_plain(at_handset(handset, arguments), handset.folder());
}

} // namespace client_test
