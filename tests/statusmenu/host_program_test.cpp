// kesa-shell-host as scripts drive it: commands on standard input, what the item shows on
// standard output, against the real daemon.
#include "shell_fixture.h"

#include "base/glib_ptr.h"
#include "base/wait_until.h"

#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace statusmenu_test {
namespace {

using namespace std::chrono_literals;

/* The host program as a child of the test, with pipes to its standard input and output. */
class HostProgram {
  public:
    HostProgram(const sim::Environment &environment, const std::vector<std::string> &arguments) {
        sim::ObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(
            GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
        for (const auto &[name, value] : environment)
            g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
        std::vector<const gchar *> argv{KESA_SHELL_HOST_PATH};
        for (const std::string &argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        GError *error = nullptr;
        process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
        if (!process_) {
            ADD_FAILURE() << "cannot start the host: " << sim::error_text(error);
            g_error_free(error);
            return;
        }
        output_.reset(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
        read_next_line();
    }

    ~HostProgram() {
        g_cancellable_cancel(cancellable_.get());
        if (process_ && !exited_) {
            g_subprocess_force_exit(process_.get());
            g_subprocess_wait(process_.get(), nullptr, nullptr);
        }
    }

    void send(const std::string &command) {
        const std::string line = command + "\n";
        GError *error = nullptr;
        if (!g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), line.data(),
                                       line.size(), nullptr, nullptr, &error)) {
            ADD_FAILURE() << "cannot send " << command << ": " << sim::error_text(error);
            g_error_free(error);
        }
    }

    /* Waits until the host has printed `line`. */
    bool wait_for_line(const std::string &line) {
        return sim::wait_until(
            [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }, 20s);
    }

    /* Waits for the host to end; its exit status, or -1 when it did not end in time. */
    int wait_for_exit() {
        if (!sim::wait_until([&] { return !g_subprocess_get_identifier(process_.get()); }, 20s))
            return -1;
        exited_ = true;
        return g_subprocess_get_exit_status(process_.get());
    }

    const std::vector<std::string> &lines() const { return lines_; }

  private:
    void read_next_line() {
        g_data_input_stream_read_line_async(output_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                            on_line, this);
    }

    static void on_line(GObject *stream, GAsyncResult *result, gpointer data) {
        gsize length = 0;
        gchar *line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result,
                                                           &length, nullptr);
        if (line == nullptr)
            return; /* end of output, or cancelled with the test's object gone */
        auto *program = static_cast<HostProgram *>(data);
        program->lines_.emplace_back(line);
        g_free(line);
        program->read_next_line();
    }

    sim::ObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
    sim::ObjectPtr<GSubprocess> process_;
    sim::ObjectPtr<GDataInputStream> output_;
    std::vector<std::string> lines_;
    bool exited_ = false;
};

TEST_F(StatusMenuTest, TheHostProgramReportsChangesTakesScreenshotsAndTaps) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    sim::Environment environment = handset().client_environment();
    environment["DISPLAY"] = display();
    HostProgram host_program(environment,
                             {"--control", "--catalog", KESA_CATALOG_DIR, KESA_PLUGIN_PATH});
    ASSERT_TRUE(host_program.wait_for_line("item 0: FM transmitter | Off | status icon: off"))
        << ::testing::PrintToString(host_program.lines());

    set_property("frequency", g_variant_new_uint32(107900));
    set_property("state", g_variant_new_string("enabled"));
    ASSERT_TRUE(host_program.wait_for_line("item 0: FM transmitter | 107.9 MHz | status icon: on"))
        << ::testing::PrintToString(host_program.lines());

    const std::filesystem::path picture =
        std::filesystem::path(KESA_ARTIFACT_DIR) / "host-program-on-107.9.png";
    std::filesystem::create_directories(picture.parent_path());
    std::filesystem::remove(picture);
    host_program.send("screenshot " + picture.string());
    ASSERT_TRUE(host_program.wait_for_line("screenshot: " + picture.string()))
        << ::testing::PrintToString(host_program.lines());
    EXPECT_GT(std::filesystem::file_size(picture), 0u);

    host_program.send("tap 0");
    EXPECT_TRUE(host_program.wait_for_line(
        "applet: statusmenu-kesa would open libcpkesa.so (user activated: yes)"))
        << ::testing::PrintToString(host_program.lines());

    host_program.send("quit");
    EXPECT_EQ(host_program.wait_for_exit(), 0);
}

} // namespace
} // namespace statusmenu_test
