/*
 * Spawns a program with piped standard input and output, writes command lines to it and collects
 * every line it prints. The constructor starts one asynchronous read, and each finished read
 * appends to lines_ and starts the next, so lines arrive only while the default main context runs.
 * The waits poll lines_ or the process through wait_until. The destructor cancels the pending read
 * and kills a program not yet seen to exit.
 */
#include "line_program.h"

#include <algorithm>
#include <stdexcept>

#include "base/wait_until.h"

namespace sim {

LineProgram::LineProgram(const std::string &path, std::string what, const Environment &environment,
                         const std::vector<std::string> &arguments)
    : what_(std::move(what)) {
    kesa::ObjectOwner<GSubprocessLauncher> launcher(g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
    // The launcher gets exactly these variables, so nothing is inherited from this process; envp
    // points into variables, which stays alive until the spawn below.
    const std::vector<std::string> variables = to_envp(environment);
    std::vector<const gchar *> envp;
    for (const std::string &variable : variables) {
        envp.push_back(variable.c_str());
    }
    // GLib reads both arrays up to a terminating null.
    envp.push_back(nullptr);
    g_subprocess_launcher_set_environ(launcher.get(), const_cast<gchar **>(envp.data()));
    // The path itself is argv[0].
    std::vector<const gchar *> argv{path.c_str()};
    for (const std::string &argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    kesa::ErrorSlot error;
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
    if (!process_) {
        throw std::runtime_error("cannot start " + what_ + ": " + kesa::error_text(error.get()));
    }
    output_.reset(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
    // Only the first read is started here; on_line chains every later one.
    read_next_line();
}

LineProgram::~LineProgram() {
    // Cancelling first makes the pending read finish with no line, so on_line returns before
    // touching this destroyed object.
    g_cancellable_cancel(cancellable_.get());
    // A program already reaped by wait_for_exit is left alone; otherwise it is killed and waited
    // for so it does not stay a zombie.
    if (process_ && !exited_) {
        g_subprocess_force_exit(process_.get());
        g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
}

bool LineProgram::send(const std::string &command) {
    const std::string line = command + "\n";
    kesa::ErrorSlot error;
    if (!g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), line.data(),
                                   line.size(), nullptr, nullptr, error.out())) {
        g_printerr("sim: cannot send %s to %s: %s\n", command.c_str(), what_.c_str(),
                   kesa::error_text(error.get()).c_str());
        return false;
    }
    return true;
}

bool LineProgram::wait_for_line(const std::string &line, std::chrono::milliseconds deadline) {
    // Matches whole lines anywhere in the history, including lines printed before the call:
    // "ready" matches "ready" but not "ready now".
    return wait_until([&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); },
                      deadline);
}

std::string LineProgram::last_line_starting(const std::string &prefix) const {
    // Searches from the newest line back: with "x: 1" then "x: 2", prefix "x:" gives "x: 2".
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->starts_with(prefix)) {
            return *line;
        }
    }
    return {};
}

int LineProgram::wait_for_exit(std::chrono::milliseconds deadline) {
    // GLib clears the identifier once it has seen the process exit.
    if (!wait_until([&] { return !g_subprocess_get_identifier(process_.get()); }, deadline)) {
        return -1;
    }
    exited_ = true;
    return g_subprocess_get_exit_status(process_.get());
}

void LineProgram::read_next_line() {
    g_data_input_stream_read_line_async(output_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                        on_line, this);
}

void LineProgram::on_line(GObject *stream, GAsyncResult *result, gpointer data) {
    gsize length = 0;
    const kesa::StringOwner line(g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream),
                                                                      result, &length, nullptr));
    // A null line ends the chain: no further read is started.
    if (!line) {
        return; /* end of output, or cancelled with the owner gone */
    }
    auto *program = static_cast<LineProgram *>(data);
    program->lines_.emplace_back(line.get(), length);
    program->read_next_line();
}

} // namespace sim
