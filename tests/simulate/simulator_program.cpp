/*
 * Runs kesa-simulate as a child with pipes on its three standard streams and gathers its output
 * lines asynchronously. Each pipe gets a self-owning Reader whose callback runs on the default
 * main context, so the line lists only grow while something iterates that context. The child is
 * reaped only by waitpid in exited(), which caches the status so later calls still answer. The
 * destructor cancels pending reads before the members they point into are freed.
 */
#include "simulator_program.h"

#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "base/environment.h"
#include "base/wait_until.h"

namespace simulate_test {

namespace {

/* In the child: a process group of its own, like a job a terminal runs, and an end with the
 * test if the test dies first. */
void child_setup(gpointer) {
    // The group id equals the child's pid, which is what killpg(pid_, ...) in interrupt() relies
    // on.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

// Reads one output stream line by line into a list while the default main context runs.
struct SimulatorProgram::Reader {
    // `lines` and `open_streams` point into the owning SimulatorProgram; the shared cancellable
    // keeps callbacks off them once it is gone.
    kesa::ObjectOwner<GDataInputStream> stream;
    std::vector<std::string> *lines;
    int *open_streams;
    GCancellable *cancellable;

    // The Reader owns itself between reads: its pointer is the callback's user data.
    void read_next() {
        g_data_input_stream_read_line_async(stream.get(), G_PRIORITY_DEFAULT, cancellable, on_line,
                                            this);
    }

    static void on_line(GObject *source, GAsyncResult *result, gpointer data) {
        // Ownership comes back here, so each early return deletes the Reader.
        std::unique_ptr<Reader> reader(static_cast<Reader *>(data));
        gsize length = 0;
        GError *raw_error = nullptr;
        const kesa::StringOwner line(g_data_input_stream_read_line_finish(
            G_DATA_INPUT_STREAM(source), result, &length, &raw_error));
        const kesa::ErrorOwner error(raw_error);
        // After cancellation `lines` and `open_streams` may dangle, so nothing is touched.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return; /* the program object is gone */
        }
        // A null line means end of stream, or an error other than cancellation; either way this
        // pipe counts as closed.
        if (!line) {
            --*reader->open_streams;
            return;
        }
        reader->lines->emplace_back(line.get());
        // Released before the next read so the unique_ptr does not delete the Reader still in use.
        reader.release()->read_next();
    }
};

SimulatorProgram::SimulatorProgram(const std::vector<std::string> &arguments)
    : temp_folder_(own_folder_.path() / "tmp") {
    std::filesystem::create_directories(temp_folder_);
    sim::Environment environment = sim::server_environment();
    environment.erase("DISPLAY");
    environment["TMPDIR"] = temp_folder_.string();
    // env_pointers borrows the strings in envp, which must outlive the spawn call; both lists end
    // with nullptr as execve needs.
    const std::vector<std::string> envp = sim::to_envp(environment);
    std::vector<const gchar *> env_pointers;
    for (const std::string &variable : envp) {
        env_pointers.push_back(variable.c_str());
    }
    env_pointers.push_back(nullptr);
    std::vector<const gchar *> argv{KESA_SIMULATE_PATH};
    for (const std::string &argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    /* Reaped here (waitpid), not by a child watch: orphans handed to the test must not be
     * mistaken for it. */
    int in = -1;
    int out = -1;
    int err = -1;
    GError *raw_error = nullptr;
    const gboolean started = g_spawn_async_with_pipes_and_fds(
        nullptr, argv.data(), env_pointers.data(), G_SPAWN_DO_NOT_REAP_CHILD, child_setup, nullptr,
        -1, -1, -1, nullptr, nullptr, 0, &pid_, &in, &out, &err, &raw_error);
    const kesa::ErrorOwner error(raw_error);
    if (!started) {
        throw std::runtime_error("cannot start kesa-simulate: " + kesa::error_text(error.get()));
    }
    input_.reset(g_unix_output_stream_new(in, TRUE));
    // One Reader per pipe; open_streams_ rises to 2 and wait_for_output_end waits for it to fall
    // back to 0.
    for (auto [fd, lines] : {std::pair{out, &out_lines_}, std::pair{err, &err_lines_}}) {
        // The data stream keeps its own reference to this base stream, so dropping `stream` at the
        // end of the iteration does not close the pipe.
        const kesa::ObjectOwner<GInputStream> stream(g_unix_input_stream_new(fd, TRUE));
        auto reader = std::make_unique<Reader>(
            Reader{kesa::ObjectOwner<GDataInputStream>(g_data_input_stream_new(stream.get())),
                   lines, &open_streams_, cancellable_.get()});
        ++open_streams_;
        reader.release()->read_next();
    }
}

SimulatorProgram::~SimulatorProgram() {
    // Cancelling first makes every later callback see G_IO_ERROR_CANCELLED and return without
    // touching freed members.
    g_cancellable_cancel(cancellable_.get());
    if (!exited()) {
        // Only the child gets SIGTERM, not its group; the blocking waitpid then reaps it.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool SimulatorProgram::exited() {
    // Cached because a second waitpid on an already reaped pid would fail.
    if (status_) {
        return true;
    }
    int wait_status = 0;
    // WNOHANG gives 0 while the child runs and -1 on error; both count as not ended.
    if (waitpid(pid_, &wait_status, WNOHANG) != pid_) {
        return false;
    }
    // Shell-style status: a child killed by SIGTERM (15) gives 128 + 15 = 143, a normal exit gives
    // its own code.
    status_ = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
    return true;
}

bool SimulatorProgram::send(const std::string &line) {
    const std::string text = line + "\n";
    // Blocking write; true only when the whole line went out, false once input is closed or the
    // pipe broke.
    return g_output_stream_write_all(input_.get(), text.data(), text.size(), nullptr, nullptr,
                                     nullptr);
}

void SimulatorProgram::close_input() {
    g_output_stream_close(input_.get(), nullptr, nullptr);
}

bool SimulatorProgram::interrupt() {
    // No signal is sent once the child is reaped, as its group may be gone; false then.
    return !exited() && killpg(pid_, SIGINT) == 0;
}

bool SimulatorProgram::wait_for_line(const std::string &line, std::chrono::milliseconds deadline) {
    // Scans every line read so far, so a line printed before the call also counts.
    return sim::wait_until(
        [&] { return std::find(out_lines_.begin(), out_lines_.end(), line) != out_lines_.end(); },
        deadline);
}

std::optional<int> SimulatorProgram::wait_for_exit(std::chrono::milliseconds deadline) {
    // status_ stays nullopt when the program did not end in time.
    sim::wait_until([&] { return exited(); }, deadline);
    return status_;
}

bool SimulatorProgram::wait_for_output_end(std::chrono::milliseconds deadline) {
    return sim::wait_until([&] { return open_streams_ == 0; }, deadline);
}

std::string SimulatorProgram::exported(const std::string &name) const {
    // For name X, the line "  export X='ab'" gives "ab"; the first matching line wins.
    const std::string prefix = "  export " + name + "='";
    for (const std::string &line : out_lines_) {
        if (line.starts_with(prefix) && line.ends_with("'")) {
            return line.substr(prefix.size(), line.size() - prefix.size() - 1);
        }
    }
    return {};
}

} // namespace simulate_test
