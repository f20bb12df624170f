#include "monitors/mainline/pending_calls.h"

#include <memory>

namespace kesa {

namespace {

/* What one call's callback needs: its cancellable (held, so that it can still be asked after
 * the owner dropped it) and what to do with the result. */
struct Ticket {
    ObjectOwner<GCancellable> cancellable;
    PendingCalls::Finish finish;
};

} // namespace

PendingCalls::PendingCalls() : cancellable_(g_cancellable_new()) {}

PendingCalls::~PendingCalls() {
    g_cancellable_cancel(cancellable_.get());
}

gpointer PendingCalls::ticket(Finish finish) const {
    auto ticket = std::make_unique<Ticket>(
        Ticket{ObjectOwner<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable_.get()))),
               std::move(finish)});
    return ticket.release();
}

void PendingCalls::on_done(GObject *source, GAsyncResult *result, gpointer data) {
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket *>(data));
    ticket->finish(source, result, !g_cancellable_is_cancelled(ticket->cancellable.get()));
}

void PendingCalls::cancel() {
    g_cancellable_cancel(cancellable_.get());
    cancellable_.reset(g_cancellable_new());
}

} // namespace kesa
