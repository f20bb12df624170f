// The panel host's commands: lines of standard input, read on the main loop so that the window
// keeps being drawn and watched while nobody writes.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

#include "glib_owners.h"

namespace panelhost {

class CommandInput {
  public:
    // Called with each line (without its end), then once with nullopt at the end of the input
    // or on a read error (printed).
    using Handler = std::function<void(const std::optional<std::string> &line)>;

    // Starts reading at once.
    explicit CommandInput(Handler handler);
    // Cancels the read in progress; the handler is not called again.
    ~CommandInput();
    CommandInput(const CommandInput &) = delete;
    CommandInput &operator=(const CommandInput &) = delete;

  private:
    void read_next();
    static void on_line(GObject *stream, GAsyncResult *result, gpointer data);

    Handler handler_;
    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    kesa::ObjectOwner<GDataInputStream> input_;
};

} // namespace panelhost
