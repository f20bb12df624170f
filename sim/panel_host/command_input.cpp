/*
 * Reads standard input one line at a time with asynchronous reads on the main loop and passes each
 * line to the handler. Each finished read starts the next one before the handler runs. At the end
 * of input or on a read error the handler gets nullopt once and reading stops. The destructor
 * cancels the pending read, whose callback then returns without touching the object.
 */
#include "command_input.h"

#include <gio/gunixinputstream.h>
#include <unistd.h>

namespace panelhost {

CommandInput::CommandInput(Handler handler) : handler_(std::move(handler)) {
    // FALSE keeps standard input open when the stream is released.
    const kesa::ObjectOwner<GInputStream> stdin_stream(
        g_unix_input_stream_new(STDIN_FILENO, FALSE));
    input_.reset(g_data_input_stream_new(stdin_stream.get()));
    read_next();
}

CommandInput::~CommandInput() {
    g_cancellable_cancel(cancellable_.get());
}

void CommandInput::read_next() {
    g_data_input_stream_read_line_async(input_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                        on_line, this);
}

void CommandInput::on_line(GObject *stream, GAsyncResult *result, gpointer data) {
    kesa::ErrorSlot error;
    gsize length = 0;
    const kesa::StringOwner line(g_data_input_stream_read_line_finish(
        G_DATA_INPUT_STREAM(stream), result, &length, error.out()));
    // Cancellation comes only from the destructor, so data must not be used.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; /* the owner is gone */
    }
    auto *input = static_cast<CommandInput *>(data);
    if (!line) {
        if (error) {
            g_printerr("kesa-panel-host: cannot read commands: %s\n",
                       kesa::error_text(error.get()).c_str());
        }
        // No read is started after this, so nullopt is delivered once.
        input->handler_(std::nullopt);
        return;
    }
    // Starting the next read first means a handler that destroys this object cancels that read.
    input->read_next();
    input->handler_(std::string(line.get(), length));
}

} // namespace panelhost
