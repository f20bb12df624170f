// Where the interactive simulator's commands come from: standard input or a script file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "glib_owners.h"

namespace simulate {

// Reads lines asynchronously on the default main context, one at a time on request, so that
// the daemon's signals keep being narrated while nobody types.
class LineSource {
  public:
    // nullopt: the next line, or nullopt at the end of the input (a read error is printed
    // and ends the input too).
    using LineHandler = std::function<void(std::optional<std::string>)>;

    // Standard input when `script` is nullopt, else the file; throws std::runtime_error when
    // the file cannot be opened.
    explicit LineSource(const std::optional<std::filesystem::path> &script);
    // Cancels a pending read; its handler is not called.
    ~LineSource();
    LineSource(const LineSource &) = delete;
    LineSource &operator=(const LineSource &) = delete;

    // Asks for the next line; `handler` runs once with it.
    void read_next(LineHandler handler);
    // Whether a person types the lines (standard input is a terminal).
    bool from_terminal() const { return from_terminal_; }

  private:
    static void on_line(GObject *stream, GAsyncResult *result, gpointer data);

    bool from_terminal_ = false;
    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    kesa::ObjectOwner<GDataInputStream> input_;
    LineHandler handler_;
};

} // namespace simulate
