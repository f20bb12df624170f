// The window: on/off, frequency and station on one page that fits a phone's width and grows to
// a desktop's, the service's absence in words, and messages over the page. Everything it shows
// comes from one kesaclient::Transmitter, and every change goes through it.
#pragma once

#include <adwaita.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "change_messages.h"
#include "focus_refresh.h"
#include "frequency_row.h"
#include "power_row.h"
#include "presence_view.h"
#include "rds_rows.h"
#include "toasts.h"
#include "transmitter.h"

namespace kesapanel {

class PanelWindow {
  public:
    // Builds the window of `app` following the service on the system bus, or on the bus at
    // `address`. The window owns what it is built of and releases it when it is destroyed.
    // It is not yet presented.
    static GtkWindow *create(GtkApplication *app, const std::optional<std::string> &address);
    // The parts of a window that create() made; null for any other window.
    static PanelWindow *of(GtkWindow *window);

  private:
    // Only create() makes a key: the window must own what it builds.
    struct Key {
        explicit Key() = default;
    };

  public:
    PanelWindow(Key key, GtkApplication *app, const std::optional<std::string> &address);
    PanelWindow(const PanelWindow &) = delete;
    PanelWindow &operator=(const PanelWindow &) = delete;
    ~PanelWindow();

    // Reads the service again, as the window does when it gets the focus; `then` runs once
    // that reading is shown (at once when the bus cannot be reached, where nothing is read).
    void read_again(std::function<void()> then);
    // Takes away the messages shown so far.
    void dismiss_messages();

  private:
    GtkWidget *build_controls();
    void show_service(bool force);
    void show_message(const std::string &text);
    kesaclient::Transmitter::Done answer_to(Change change);
    void refused(Change change, const kesaclient::Failure &failure);

    GtkWidget *window_;
    GtkWidget *toasts_;
    GtkWidget *stack_;
    GtkWidget *controls_;
    PowerRow power_;
    FrequencyRow frequency_;
    RdsRows rds_;
    PresenceView presence_;
    std::unique_ptr<FocusRefresh> focus_refresh_;
    Messages messages_;
    // Last, so that it goes first: no answer or event arrives while the parts are going.
    std::unique_ptr<kesaclient::Transmitter> transmitter_;
};

} // namespace kesapanel
