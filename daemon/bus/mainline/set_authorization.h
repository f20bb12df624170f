/* Lets a Set change the transmitter only when polkit says that its caller may: every Set of
 * "frequency", "state", "rds_ps" or "rds_text" waits, outside the bus binding, for polkit's
 * answer about the caller's bus name, and is then carried out, or refused with AccessDenied
 * ("Not authorized to change the FM transmitter"), changing nothing. Interaction (a password
 * dialog) is allowed only when the call's message allows it.
 *
 * The check is asynchronous: the reply to the Set is sent when the answer comes, and other
 * calls, platform events and timers go on meanwhile. A caller that leaves the bus before the
 * answer gets nothing: its question is withdrawn and its Set dropped.
 *
 * A connection filter takes these Sets before the argument screen and the binding. Calls the
 * binding could not read as a Set (other arguments than (ssv)), and Sets of names that no Set
 * can change (read-only or unknown), are left to them: their answers are fixed refusals that
 * change nothing, so asking polkit (and perhaps the user) first would only delay them. */
#ifndef KESA_SET_AUTHORIZATION_H
#define KESA_SET_AUTHORIZATION_H

#include <dbus/dbus.h>

#include <dbus/dbus-glib.h>

#include <map>
#include <memory>
#include <string>

#include "bus/call_activity.h"
#include "bus/held_sets.h"
#include "bus/property_setter.h"
#include "drivers/mainline/polkit_client.h"
#include "libdbus_owners.h"

namespace kesa {

inline constexpr const char *kNotAuthorizedText = "Not authorized to change the FM transmitter";

class SetAuthorization final : public HeldSets {
  public:
    /* Checks Sets to object_path (kept, not copied) on connection with polkit until destroyed;
     * those allowed go to calls. Each check counts as a call in progress for activity. Failing
     * to install the filter or to follow callers leaving the bus ends the start-up
     * (report::fatal). */
    SetAuthorization(DBusGConnection *connection, const char *object_path,
                     std::unique_ptr<PolkitClient> polkit, PropertySetter &calls,
                     CallActivity &activity);
    ~SetAuthorization();
    SetAuthorization(const SetAuthorization &) = delete;
    SetAuthorization &operator=(const SetAuthorization &) = delete;

    /* Whether a Set waits for polkit's answer. */
    bool waiting() const override { return !waiting_.empty(); }

  private:
    struct WaitingSet {
        MessageOwner call;
        std::string sender;
        PolkitClient::Check check;
    };

    static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *self);
    bool takes(DBusMessage *message) const;
    void start_check(DBusMessage *call);
    void answered(unsigned id, bool allowed);
    void caller_left(const char *name);

    DBusConnection *connection_;
    const char *object_path_;
    std::unique_ptr<PolkitClient> polkit_;
    PropertySetter &calls_;
    CallActivity &activity_;
    std::map<unsigned, WaitingSet> waiting_;
    unsigned next_id_ = 0;
};

} // namespace kesa

#endif
