#include "panel_host.h"

#include <cstdio>
#include <sstream>

#include "panel_application.h"
#include "panel_window.h"
#include "picture_toolkit.h"

namespace panelhost {

namespace {

void print_line(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

PanelHost::PanelHost(HostOptions options)
    : options_(std::move(options)),
      application_(adw_application_new(kesapanel::kApplicationId, G_APPLICATION_NON_UNIQUE)) {
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
}

int PanelHost::run(const char *program_name) {
    char *argv[] = {const_cast<char *>(program_name), nullptr};
    const int status = g_application_run(G_APPLICATION(application_.get()), 1, argv);
    /* The window is gone; what watched it goes before the toolkit. */
    screenshots_.clear();
    watch_.reset();
    input_.reset();
    return status;
}

void PanelHost::on_activate(GApplication *, PanelHost *self) {
    if (self->window_ == nullptr) {
        self->open_window();
    }
}

void PanelHost::on_window_destroyed(GtkWidget *, PanelHost *self) {
    self->window_ = nullptr;
}

void PanelHost::open_window() {
    panelview::apply_picture_settings();
    window_ = kesapanel::PanelWindow::create(GTK_APPLICATION(application_.get()), options_.address);
    gtk_window_set_default_size(window_, options_.width, options_.height);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    watch_ = std::make_unique<WindowWatch>(
        GTK_WIDGET(window_), [](const std::string &line) { print_line("window: " + line); });
    /* Shown without asking for the focus: a window in focus reads the service every few
     * seconds, which would keep an idle service from ending itself while the simulated handset
     * is left alone. Whether it gets the focus is the display's (or its window manager's) to
     * decide, as for any window. */
    gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
    input_ = std::make_unique<CommandInput>([this](const std::optional<std::string> &line) {
        if (line) {
            run_command(*line);
        } else {
            close();
        }
    });
}

void PanelHost::run_command(const std::string &line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "screenshot") {
        std::string file;
        std::getline(words >> std::ws, file);
        if (file.empty()) {
            print_line("error: screenshot needs a file name");
        } else {
            take_screenshot(file);
        }
    } else if (command == "view") {
        watch_->tell_again();
    } else if (command == "quit") {
        close();
    } else if (!command.empty()) {
        print_line("error: unknown command " + command);
    }
}

void PanelHost::take_screenshot(const std::string &file) {
    if (window_ == nullptr) {
        print_line("error: screenshot " + file + " failed: the window is closed");
        return;
    }
    /* The person looks at the window: it reads the service again, as when it gets the focus
     * (the service announces some changes only when it switches the transmitter). */
    kesapanel::PanelWindow::of(window_)->read_again([this, file] { photograph(file); });
}

void PanelHost::photograph(const std::string &file) {
    if (window_ == nullptr) {
        print_line("error: screenshot " + file + " failed: the window is closed");
        return;
    }
    screenshots_.remove_if([](const auto &waiting) { return waiting->done(); });
    /* Two frames from now, everything changed before has been laid out and drawn. */
    screenshots_.push_back(std::make_unique<panelview::AfterFrames>(
        GTK_WIDGET(window_), 2, [this, file] { answer_screenshot(file); }));
}

void PanelHost::answer_screenshot(const std::string &file) {
    const std::string why_not = window_ == nullptr ? "the window is closed"
                                                   : panelview::save_png(GTK_WIDGET(window_), file);
    /* The person has read the messages in the picture: the next picture shows new ones only. */
    if (window_ != nullptr) {
        kesapanel::PanelWindow::of(window_)->dismiss_messages();
    }
    print_line(why_not.empty() ? "screenshot: " + file
                               : "error: screenshot " + file + " failed: " + why_not);
}

void PanelHost::close() {
    if (window_ != nullptr) {
        /* The last window of the application: the application ends with it. */
        gtk_window_destroy(window_);
    }
}

} // namespace panelhost
