// kesa-panel-host started as the simulator starts it: the window in a program of its own on the
// test's X server, following the real kesad on the mainline handset. What the window shows
// comes out in lines as other clients and the handset change things, and screenshots are saved
// on command.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>

#include "e2e_support.h"
#include "frequency_text.h"
#include "panel_fixture.h"
#include "panel_host_program.h"

namespace {

using namespace paneltest;

constexpr auto kDeadline = 20s;

// The window's line for the controls with the service's frequency and station.
std::string controls_line(sim::Handset &handset, const std::string &power) {
    return "window: " + power + " | " +
           kesaclient::format_mhz(e2e::get_uint(handset, "frequency").value_or(0)) +
           " MHz | name \"" + e2e::get_string(handset, "rds_ps").value_or("?") + "\" | text \"" +
           e2e::get_string(handset, "rds_text").value_or("?") + "\"";
}

std::string printed(const sim::PanelHostProgram &host) {
    return ::testing::PrintToString(host.lines());
}

TEST_F(PanelTest, TheHostTellsWhatTheWindowShowsAsOthersChangeIt) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    sim::PanelHostProgram host(handset(), display());
    ASSERT_TRUE(host.wait_for_line(controls_line(handset(), "Off"), kDeadline)) << printed(host);

    ASSERT_EQ(e2e::set_string(handset(), "state", "enabled"), "ok");
    ASSERT_TRUE(host.wait_for_line(controls_line(handset(), "On the air"), kDeadline))
        << printed(host);

    handset().hands().headphones(true);
    EXPECT_TRUE(host.wait_for_line(controls_line(handset(), "Headphones are connected"), kDeadline))
        << printed(host);
    EXPECT_TRUE(host.wait_for_line(
        "window: toast: The transmitter was switched off: headphones connected", kDeadline))
        << printed(host);

    handset().stop_daemon();
    EXPECT_TRUE(host.wait_for_line(
        "window: page: Not Installed | The FM transmitter service is not installed.", kDeadline))
        << printed(host);
    EXPECT_EQ(host.shown(), "page: Not Installed | The FM transmitter service is not installed.");

    host.send("quit");
    EXPECT_EQ(host.wait_for_exit(kDeadline), 0);
}

// The service tells a reason that arises while the transmitter is off only when asked; the
// picture is taken as a person sees the window, who gives it the focus and so has it read the
// service again.
TEST_F(PanelTest, TheHostsPictureShowsWhatTheServiceHoldsAtThatMoment) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    sim::PanelHostProgram host(handset(), display());
    ASSERT_TRUE(host.wait_for_line(controls_line(handset(), "Off"), kDeadline)) << printed(host);

    handset().hands().headphones(true);
    ASSERT_TRUE(sim::wait_until(
        [&] {
            return e2e::get_string(handset(), "startable") != std::optional<std::string>("true");
        },
        kDeadline));
    const std::filesystem::path folder =
        std::filesystem::path(KESA_SOURCE_DIR) / "artifacts" / "panel";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(host.screenshot(folder / "host_headphones.png", kDeadline)) << printed(host);
    EXPECT_EQ("window: " + host.shown(), controls_line(handset(), "Headphones are connected"));
}

TEST_F(PanelTest, TheHostSavesScreenshotsAtAPhonesWidthOrSaysWhyNot) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    sim::PanelHostProgram host(handset(), display());
    ASSERT_TRUE(host.wait_for_line(controls_line(handset(), "Off"), kDeadline)) << printed(host);

    const std::filesystem::path folder =
        std::filesystem::path(KESA_SOURCE_DIR) / "artifacts" / "panel";
    std::filesystem::create_directories(folder);
    const std::filesystem::path picture = folder / "host_off.png";
    ASSERT_TRUE(host.screenshot(picture, kDeadline)) << printed(host);
    int width = 0;
    int height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(picture.c_str(), &width, &height), nullptr)
        << picture << " is no picture";
    /* The window is given a phone's width; the picture leaves out the invisible border the
     * toolkit keeps around it for resizing (a few pixels on each side). */
    EXPECT_LE(width, kPhoneWidth);
    EXPECT_GE(width, kPhoneWidth - 20);
    EXPECT_GT(height, 0);

    const std::string nowhere = "/nonexistent/kesa-panel-host/picture.png";
    host.send("screenshot " + nowhere);
    EXPECT_TRUE(host.wait_for_line(
        "error: screenshot " + nowhere + " failed: cannot write " + nowhere, kDeadline))
        << printed(host);
    host.send("fly");
    EXPECT_TRUE(host.wait_for_line("error: unknown command fly", kDeadline)) << printed(host);
}

} // namespace
