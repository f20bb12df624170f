// kesa-shell-host as scripts drive it: commands on standard input, what the item shows on
// standard output, against the real daemon.
#include "shell_fixture.h"

#include "glib_owners.h"
#include "shell_host_program.h"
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
class HostProgram : public sim::ShellHostProgram {
  public:
    using sim::ShellHostProgram::ShellHostProgram;
    // Both waits use the same 20 s as the fixture's kDeadline.
    bool wait_for_line(const std::string &line) {
        return sim::ShellHostProgram::wait_for_line(line, 20s);
    }
    int wait_for_exit() { return sim::ShellHostProgram::wait_for_exit(20s); }
};

TEST_F(StatusMenuTest, TheHostProgramReportsChangesTakesScreenshotsAndTaps) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    // The child gets the handset's client environment and the test's X display explicitly, so the
    // program sees the same bus and display as the in-process tests.
    sim::Environment environment = handset().client_environment();
    environment["DISPLAY"] = display();
    HostProgram host_program(environment,
                             {"--control", "--catalog", KESA_CATALOG_DIR, KESA_PLUGIN_PATH});
    // The first report comes before any property is set: the daemon's stored state shows as Off,
    // without a status icon.
    ASSERT_TRUE(host_program.wait_for_line("item 0: FM transmitter | Off | status icon: off"))
        << ::testing::PrintToString(host_program.lines());

    // Frequency first, then state, as switch_on_at does; the test waits for the line that shows
    // both.
    set_property("frequency", g_variant_new_uint32(107900));
    set_property("state", g_variant_new_string("enabled"));
    ASSERT_TRUE(host_program.wait_for_line("item 0: FM transmitter | 107.9 MHz | status icon: on"))
        << ::testing::PrintToString(host_program.lines());

    const std::filesystem::path picture =
        std::filesystem::path(KESA_ARTIFACT_DIR) / "host-program-on-107.9.png";
    std::filesystem::create_directories(picture.parent_path());
    // Removing an older picture first makes the size check below prove that this run wrote it.
    std::filesystem::remove(picture);
    host_program.send("screenshot " + picture.string());
    ASSERT_TRUE(host_program.wait_for_line("screenshot: " + picture.string()))
        << ::testing::PrintToString(host_program.lines());
    EXPECT_GT(std::filesystem::file_size(picture), 0u);

    // The program reports the applet it would open instead of opening one.
    host_program.send("tap 0");
    EXPECT_TRUE(host_program.wait_for_line(
        "applet: statusmenu-kesa would open libcpkesa.so (user activated: yes)"))
        << ::testing::PrintToString(host_program.lines());

    // quit must end the program with exit status 0.
    host_program.send("quit");
    EXPECT_EQ(host_program.wait_for_exit(), 0);
}

} // namespace
} // namespace statusmenu_test
