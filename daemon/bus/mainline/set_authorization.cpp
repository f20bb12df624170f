/*
 * Installs a connection filter that takes each Set of a writable property on one path before later
 * handlers and asks a PolkitClient about the sender. Pending Sets wait in a map under counter-made
 * ids that the polkit callback carries back. answered replies, and a NameOwnerChanged match drops
 * a departed caller's entries.
 */
#include "bus/mainline/set_authorization.h"

#include <dbus/dbus-glib-lowlevel.h>

#include <cstring>
#include <string_view>

#include "bus/set_message.h"
#include "report/report.h"

namespace kesa {

namespace {

/* What a caller leaving the bus looks like: its unique name loses its owner. */
constexpr const char *kCallerLeftRule =
    "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
    "',member='NameOwnerChanged',arg2=''";

/* The properties a Set may change. */
bool is_writable(std::string_view name) {
    // Example: a Set of rds_text is checked with polkit, while a Set of an unknown or read-only
    // name gets false here and is left to the binding.
    return name == "frequency" || name == "state" || name == "rds_ps" || name == "rds_text";
}

/* The unique name that left the bus, from a NameOwnerChanged signal; nullptr for any other
 * message. */
const char *name_that_left(DBusMessage *message) {
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
        !dbus_message_has_sender(message, DBUS_SERVICE_DBUS)) {
        return nullptr;
    }
    const char *name = nullptr;
    const char *old_owner = nullptr;
    const char *new_owner = nullptr;
    // A failed read leaves new_owner null, but the || stops before it is read. Only a unique name
    // (leading ':') left with no new owner counts, so a well-known name changing hands is ignored.
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                               &old_owner, DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) ||
        *new_owner != '\0' || name[0] != ':') {
        return nullptr;
    }
    return name;
}

} // namespace

SetAuthorization::SetAuthorization(DBusGConnection *connection, const char *object_path,
                                   std::unique_ptr<PolkitClient> polkit, PropertySetter &calls,
                                   CallActivity &activity)
    : connection_(dbus_g_connection_get_connection(connection)), object_path_(object_path),
      polkit_(std::move(polkit)), calls_(calls), activity_(activity) {
    if (!dbus_connection_add_filter(connection_, &SetAuthorization::filter, this, nullptr)) {
        report::fatal(text::kNoAuthorizationCheck, text::kOutOfMemory);
    }
    /* Added before any check starts and waited for: a caller that leaves afterwards is seen. */
    DBusErrorSlot error;
    dbus_bus_add_match(connection_, kCallerLeftRule, error.get());
    if (error.is_set()) {
        dbus_connection_remove_filter(connection_, &SetAuthorization::filter, this);
        report::fatal(text::kNoAuthorizationCheck, error.message());
    }
}

SetAuthorization::~SetAuthorization() {
    dbus_bus_remove_match(connection_, kCallerLeftRule, nullptr);
    dbus_connection_remove_filter(connection_, &SetAuthorization::filter, this);
}

bool SetAuthorization::takes(DBusMessage *message) const {
    if (!dbus_message_has_path(message, object_path_) || !is_set_call(message)) {
        return false;
    }
    const char *name = set_property_name(message);
    // A Set with no sender is left to the binding, because polkit is asked about the sender and
    // leaving callers are matched by it.
    return name != nullptr && is_writable(name) && dbus_message_get_sender(message) != nullptr;
}

DBusHandlerResult SetAuthorization::filter(DBusConnection *, DBusMessage *message, void *self) {
    auto *authorization = static_cast<SetAuthorization *>(self);
    if (const char *name = name_that_left(message)) {
        authorization->caller_left(name);
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (!authorization->takes(message)) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    authorization->start_check(message);
    // Returning handled keeps the argument screen and the binding from seeing this Set; its reply
    // comes later from answered.
    return DBUS_HANDLER_RESULT_HANDLED;
}

void SetAuthorization::start_check(DBusMessage *call) {
    // The callback carries the id, not an iterator, so an answer for an entry that caller_left
    // already dropped finds nothing.
    const unsigned id = next_id_++;
    const char *sender = dbus_message_get_sender(call);
    activity_.call_started();
    PolkitClient::Check check =
        polkit_->check(sender, dbus_message_get_allow_interactive_authorization(call) != FALSE,
                       [this, id](bool allowed) { answered(id, allowed); });
    // The call is referenced so that it outlives this filter call, and the sender is copied for
    // caller_left to compare.
    waiting_.emplace(id,
                     WaitingSet{MessageOwner(dbus_message_ref(call)), sender, std::move(check)});
}

void SetAuthorization::answered(unsigned id, bool allowed) {
    auto found = waiting_.find(id);
    if (found == waiting_.end()) {
        return;
    }
    // The entry leaves the map before the Set runs, so waiting() no longer counts it.
    MessageOwner call = std::move(found->second.call);
    waiting_.erase(found);
    MessageOwner reply = allowed ? carry_out_set(call.get(), calls_)
                                 : MessageOwner(dbus_message_new_error(
                                       call.get(), DBUS_ERROR_ACCESS_DENIED, kNotAuthorizedText));
    // A reply lost for want of memory is only reported; whatever the Set changed stays changed.
    if (send_reply(connection_, call.get(), std::move(reply)) == DBUS_HANDLER_RESULT_NEED_MEMORY) {
        report::error(text::kReplyNotSent, text::kOutOfMemory);
    }
    activity_.call_finished();
}

/* The caller's checks are withdrawn and its Sets dropped unanswered: nobody is there to hear. */
void SetAuthorization::caller_left(const char *name) {
    for (auto entry = waiting_.begin(); entry != waiting_.end();) {
        // Every Set from that caller is dropped, each with its own call_finished to match its
        // call_started.
        if (entry->second.sender == name) {
            entry = waiting_.erase(entry);
            activity_.call_finished();
        } else {
            ++entry;
        }
    }
}

} // namespace kesa
