#include "shell_host_program.h"

#include <algorithm>
#include <stdexcept>

#include "base/wait_until.h"

namespace sim {

ShellHostProgram::ShellHostProgram(const Environment &environment,
                                   const std::vector<std::string> &arguments) {
    kesa::ObjectOwner<GSubprocessLauncher> launcher(g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
    for (const auto &[name, value] : environment) {
        g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
    }
    std::vector<const gchar *> argv{KESA_SHELL_HOST_PATH};
    for (const std::string &argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    GError *error = nullptr;
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
    if (!process_) {
        std::string reason = kesa::error_text(error);
        g_error_free(error);
        throw std::runtime_error("cannot start the shell host: " + reason);
    }
    output_.reset(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
    read_next_line();
}

ShellHostProgram::~ShellHostProgram() {
    g_cancellable_cancel(cancellable_.get());
    if (process_ && !exited_) {
        g_subprocess_force_exit(process_.get());
        g_subprocess_wait(process_.get(), nullptr, nullptr);
    }
}

bool ShellHostProgram::send(const std::string &command) {
    const std::string line = command + "\n";
    GError *error = nullptr;
    if (!g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), line.data(),
                                   line.size(), nullptr, nullptr, &error)) {
        g_printerr("sim: cannot send %s to the shell host: %s\n", command.c_str(),
                   kesa::error_text(error).c_str());
        g_error_free(error);
        return false;
    }
    return true;
}

bool ShellHostProgram::wait_for_line(const std::string &line, std::chrono::milliseconds deadline) {
    return wait_until([&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); },
                      deadline);
}

std::string ShellHostProgram::last_line_starting(const std::string &prefix) const {
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->rfind(prefix, 0) == 0) {
            return *line;
        }
    }
    return {};
}

int ShellHostProgram::wait_for_exit(std::chrono::milliseconds deadline) {
    if (!wait_until([&] { return !g_subprocess_get_identifier(process_.get()); }, deadline)) {
        return -1;
    }
    exited_ = true;
    return g_subprocess_get_exit_status(process_.get());
}

void ShellHostProgram::read_next_line() {
    g_data_input_stream_read_line_async(output_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                        on_line, this);
}

void ShellHostProgram::on_line(GObject *stream, GAsyncResult *result, gpointer data) {
    gsize length = 0;
    gchar *line =
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result, &length, nullptr);
    if (line == nullptr) {
        return; /* end of output, or cancelled with the owner gone */
    }
    auto *program = static_cast<ShellHostProgram *>(data);
    program->lines_.emplace_back(line);
    g_free(line);
    program->read_next_line();
}

} // namespace sim
