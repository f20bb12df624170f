/* The asynchronous calls that a monitor has in flight, all under one cancellable. Cancelling
 * them (or destroying the owner) does not stop their callbacks from running later, from the
 * main loop: each callback still finishes its call, to release what the call returned, but is
 * told that its result is no longer wanted and must not touch its owner, which may be gone. */
#ifndef KESA_PENDING_CALLS_H
#define KESA_PENDING_CALLS_H

#include <gio/gio.h>

#include <functional>

#include "glib_owners.h"

namespace kesa {

class PendingCalls {
  public:
    /* Finishes one call; `wanted` is false once the call was cancelled. */
    using Finish = std::function<void(GObject *source, GAsyncResult *result, bool wanted)>;

    PendingCalls();
    ~PendingCalls();
    PendingCalls(const PendingCalls &) = delete;
    PendingCalls &operator=(const PendingCalls &) = delete;

    /* The cancellable to start a call with. */
    GCancellable *cancellable() const { return cancellable_.get(); }

    /* The callback and its data for a call started with cancellable(): pass both to the
     * library's asynchronous function. */
    static void on_done(GObject *source, GAsyncResult *result, gpointer ticket);
    gpointer ticket(Finish finish) const;

    /* Cancels every call in flight; calls started afterwards get a fresh cancellable. */
    void cancel();

  private:
    ObjectOwner<GCancellable> cancellable_;
};

} // namespace kesa

#endif
