/*
 * Turns either a script file or standard input into a GDataInputStream and hands out its lines one
 * asynchronous read at a time. The constructor picks the stream, read_next stores the handler and
 * starts a read, and the static on_line callback finishes the read and passes the line on. Only
 * one read can be pending, since handler_ holds a single handler. The destructor's cancel makes a
 * pending callback return before it touches the object.
 */
#include "line_source.h"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace simulate {

LineSource::LineSource(const std::optional<std::filesystem::path> &script) {
    GInputStream *raw = nullptr;
    if (script) {
        const kesa::ObjectOwner<GFile> file(g_file_new_for_path(script->c_str()));
        GError *raw_error = nullptr;
        raw = G_INPUT_STREAM(g_file_read(file.get(), nullptr, &raw_error));
        const kesa::ErrorOwner error(raw_error);
        if (raw == nullptr) {
            throw std::runtime_error("cannot read " + script->string() + ": " +
                                     kesa::error_text(error.get()));
        }
    } else {
        // FALSE leaves standard input's descriptor open when the stream is finalized.
        raw = g_unix_input_stream_new(STDIN_FILENO, FALSE);
        from_terminal_ = isatty(STDIN_FILENO) != 0;
    }
    // The data stream holds its own reference to the base stream, so this owner drops the
    // reference that g_file_read or g_unix_input_stream_new returned.
    const kesa::ObjectOwner<GInputStream> stream(raw);
    input_.reset(g_data_input_stream_new(stream.get()));
}

LineSource::~LineSource() {
    g_cancellable_cancel(cancellable_.get());
}

void LineSource::read_next(LineHandler handler) {
    handler_ = std::move(handler);
    g_data_input_stream_read_line_async(input_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                        on_line, this);
}

void LineSource::on_line(GObject *stream, GAsyncResult *result, gpointer data) {
    GError *raw_error = nullptr;
    gsize length = 0;
    const kesa::StringOwner line(g_data_input_stream_read_line_finish_utf8(
        G_DATA_INPUT_STREAM(stream), result, &length, &raw_error));
    const kesa::ErrorOwner error(raw_error);
    // This is checked before `data` is cast, because after a cancel the LineSource may already be
    // destroyed.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; /* the source is gone */
    }
    auto *self = static_cast<LineSource *>(data);
    // The handler is moved out before it is called, so it may call read_next again and install the
    // next handler without overwriting the one that is running.
    LineHandler handler = std::move(self->handler_);
    if (error) {
        std::cerr << "kesa-simulate: cannot read the commands: " << error->message << std::endl;
    }
    // A null line means the end of the input, and a failed read returns a null line too, so the
    // handler also sees the end after an error.
    handler(line ? std::optional<std::string>(line.get()) : std::nullopt);
}

} // namespace simulate
