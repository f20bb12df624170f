/*
 * Turns each polkit question into a heap Ticket passed to a GLib callback, and hands the caller a
 * Check that shares the ticket's cancellable. Whichever callback runs deletes the ticket:
 * on_checked after polkit answers, or on_no_authority from an idle source when no authority could
 * be had. The answer is told only if the Check has not cancelled it.
 */
#include "drivers/mainline/polkit_client.h"

#include <memory>
#include <string>

#include "report/report.h"

namespace kesa {

namespace {

/* What one check's callback needs: the check's cancellable (held, so that it can still be
 * asked after the check was withdrawn) and whom to tell. */
struct Ticket {
    ObjectOwner<GCancellable> cancellable;
    PolkitClient::Answer answer;
    std::string no_authority_reason;

    bool withdrawn() const { return g_cancellable_is_cancelled(cancellable.get()) != FALSE; }
};

/* The error's text as polkit's service wrote it, without the bus's error name. */
std::string reason(const GError *error) {
    if (error == nullptr) {
        // Having no GError at all is taken as running out of memory.
        return text::kOutOfMemory;
    }
    ErrorOwner copy(g_error_copy(error));
    // Works on a copy because the error is const and may still belong to the caller.
    g_dbus_error_strip_remote_error(copy.get());
    return copy->message;
}

} // namespace

PolkitClient::Check::~Check() {
    if (cancellable_) {
        // A moved-from Check has no cancellable and withdraws nothing.
        g_cancellable_cancel(cancellable_.get());
    }
}

PolkitClient::PolkitClient(const char *action_id) : action_id_(action_id) {
    ErrorSlot error;
    authority_.reset(polkit_authority_get_sync(nullptr, error.out()));
    if (!authority_) {
        no_authority_reason_ = reason(error.get());
        // The reason is kept so each later check can repeat it in its refusal.
        report::error(text::kAuthorizationNotChecked, no_authority_reason_.c_str());
    }
}

PolkitClient::Check PolkitClient::check(const char *bus_name, bool interactive, Answer answer) {
    GCancellable *cancellable = g_cancellable_new();
    // The Check keeps the reference g_cancellable_new gave, and the ticket takes a second one.
    // That way the callback can still ask whether the check was cancelled after the Check is gone.
    auto ticket = std::make_unique<Ticket>(
        Ticket{ObjectOwner<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable))),
               std::move(answer), no_authority_reason_});
    if (!authority_) {
        // Deferred to an idle callback, which keeps the refusal out of this call.
        g_idle_add(&PolkitClient::on_no_authority, ticket.release());
        return Check(cancellable);
    }
    ObjectOwner<PolkitSubject> subject(polkit_system_bus_name_new(bus_name));
    const auto flags = interactive ? POLKIT_CHECK_AUTHORIZATION_FLAGS_ALLOW_USER_INTERACTION
                                   : POLKIT_CHECK_AUTHORIZATION_FLAGS_NONE;
    polkit_authority_check_authorization(authority_.get(), subject.get(), action_id_, nullptr,
                                         flags, cancellable, &PolkitClient::on_checked,
                                         ticket.release());
    return Check(cancellable);
}

/* Runs for every check, withdrawn or not, to release what the check returned. */
void PolkitClient::on_checked(GObject *source, GAsyncResult *result, gpointer data) {
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket *>(data));
    ErrorSlot error;
    ObjectOwner<PolkitAuthorizationResult> authorization(
        polkit_authority_check_authorization_finish(POLKIT_AUTHORITY(source), result, error.out()));
    // A withdrawn check ends here without a word, and the unique_ptr still frees the ticket.
    if (ticket->withdrawn()) {
        return;
    }
    if (!authorization) {
        report::error(text::kAuthorizationNotChecked, reason(error.get()).c_str());
        ticket->answer(false);
        return;
    }
    ticket->answer(polkit_authorization_result_get_is_authorized(authorization.get()) != FALSE);
}

gboolean PolkitClient::on_no_authority(gpointer data) {
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket *>(data));
    if (!ticket->withdrawn()) {
        report::error(text::kAuthorizationNotChecked, ticket->no_authority_reason.c_str());
        ticket->answer(false);
    }
    return G_SOURCE_REMOVE;
}

} // namespace kesa
