// The panel window shown for the simulated handset: kesa-panel's window, built in this process
// so that it can be read and photographed, and driven by commands. See host_main.cpp for the
// lines it prints and the commands it takes.
#pragma once

#include <adwaita.h>

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "command_input.h"
#include "glib_owners.h"
#include "window_picture.h"
#include "window_watch.h"

namespace panelhost {

struct HostOptions {
    // The bus the window follows the service on; the system bus when empty.
    std::optional<std::string> address;
    int width = 360;
    int height = 600;
};

class PanelHost {
  public:
    explicit PanelHost(HostOptions options);
    PanelHost(const PanelHost &) = delete;
    PanelHost &operator=(const PanelHost &) = delete;

    // Shows the window and runs until the input ends, "quit" or the window is closed; the
    // exit status.
    int run(const char *program_name);

  private:
    static void on_activate(GApplication *application, PanelHost *self);
    static void on_window_destroyed(GtkWidget *window, PanelHost *self);
    void open_window();
    void photograph(const std::string &file);
    void run_command(const std::string &line);
    void take_screenshot(const std::string &file);
    void answer_screenshot(const std::string &file);
    void close();

    HostOptions options_;
    kesa::ObjectOwner<AdwApplication> application_;
    GtkWindow *window_ = nullptr;
    std::unique_ptr<WindowWatch> watch_;
    std::unique_ptr<CommandInput> input_;
    std::list<std::unique_ptr<panelview::AfterFrames>> screenshots_;
};

} // namespace panelhost
