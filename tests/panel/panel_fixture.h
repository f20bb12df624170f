// The window built in this process, against the real kesad on the simulated handset's mainline
// profile (a V4L2 modulator, polkit stood in), under an X server of the test's own. Tests drive
// the window through its widgets, found by name, as a person would.
#pragma once

#include <adwaita.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "frequency_text.h"
#include "handset.h"

namespace paneltest {

using namespace std::chrono_literals;

// The width of the narrowest phone the window is made for, where screenshots are taken.
constexpr int kPhoneWidth = 360;
// As tall as the test's X screen (800x600) allows.
constexpr int kPhoneHeight = 600;

class PanelTest : public ::testing::Test {
  public:
    // One X server and one toolkit for the whole process: GTK is set up once, on one display.
    static void SetUpTestSuite();

    // Starts the handset's daemon (`adjust` changes the handset's options first), then builds
    // and shows the window and waits until it shows the service's values.
    void start(const std::function<void(sim::HandsetOptions &)> &adjust = {});
    // Only starts the handset's daemon, for a window in another process.
    void start_handset(const std::function<void(sim::HandsetOptions &)> &adjust = {});
    // Builds and shows the window following the service on the bus at `address`, at the
    // phone's width.
    void open_window(const std::string &address);
    void TearDown() override;

    sim::Handset &handset() { return *handset_; }
    // The test's X display, where a window of another process can be shown too.
    static const std::string &display();
    GtkWidget *window() { return GTK_WIDGET(window_); }

    // The widget of that name in the window; a test failure and null when there is none.
    GtkWidget *named(const char *name);
    // The same, or null without a failure.
    GtkWidget *find(const char *name);
    // Presses a button or flips a switch, as a click does (it must be sensitive and shown).
    void press(const char *name);
    // Replaces the text of the entry row and presses Enter in it.
    void type_into(const char *name, const std::string &text);

    std::string power_subtitle();
    bool switch_active();
    std::string label_text(const char *name);
    std::string entry_text(const char *name);
    // The text of the toast on show; empty when none is.
    std::string toast_text();
    // Whether the visible page is the status page that stands for an absent service.
    bool presence_page_shown();

    // Waits (10 s at most) with the main context running.
    bool eventually(const std::function<bool()> &predicate);
    // Saves what the window shows as ${source}/artifacts/panel/NAME.png, after the toolkit has
    // drawn everything changed so far; checks the window kept the width it was given.
    void screenshot(const std::string &name);
    // Gives the window another size, as a desktop's would be.
    void resize(int width, int height);

    // CheckAuthorization calls that polkit's stand-in received so far.
    std::size_t polkit_checks();

  private:
    std::unique_ptr<sim::Handset> handset_;
    GtkWindow *window_ = nullptr;
    int width_ = kPhoneWidth; // the width the window was given
};

} // namespace paneltest
