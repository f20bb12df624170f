/*
 * Follows the MPRIS media players on the session bus and tells the chosen player's song through
 * the callback. The constructor subscribes to NameOwnerChanged before calling ListNames, so a
 * player that appears in between is still seen. Each name found goes through GetNameOwner to
 * add_player, which subscribes to the player's PropertiesChanged and then reads PlaybackStatus and
 * Metadata with Properties.Get. Every answer returns through on_call_done with a heap CallContext,
 * readings feed the PlayerChoice, and tell() passes on the chosen song only when it differs from
 * the last one told.
 */
#include "mpris_players.h"

#include <memory>

#include "report.h"
#include "track_text.h"

namespace kesasession {

namespace {

constexpr const char *kNamePrefix = "org.mpris.MediaPlayer2.";
// The NameOwnerChanged match uses this as an arg0 namespace, which also matches this name itself,
// so on_owner_changed still filters with is_player_name.
constexpr const char *kNameSpace = "org.mpris.MediaPlayer2";
constexpr const char *kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char *kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";
constexpr const char *kBusName = "org.freedesktop.DBus";
constexpr const char *kBusPath = "/org/freedesktop/DBus";

// True only for names that start with the prefix and go on past it: "org.mpris.MediaPlayer2.x"
// passes, while "org.mpris.MediaPlayer2." and "org.mpris.MediaPlayer2" do not.
bool is_player_name(const std::string &name) {
    return name.rfind(kNamePrefix, 0) == 0 && name.size() > std::string(kNamePrefix).size();
}

} // namespace

// What a call's answer is for: the bus's name list, a name's owner, or a player's property.
struct MprisPlayers::CallContext {
    enum class Kind { names, owner, property };
    MprisPlayers *self;
    Kind kind;
    std::string name;
    // For property calls only: the owner the call went to, so an answer is dropped if the name has
    // since passed to another process.
    std::string owner;
    // Points at a string literal given by the callers, so it outlives the call.
    const char *property = nullptr;
};

MprisPlayers::MprisPlayers(GDBusConnection *session_bus,
                           std::function<void(const std::optional<std::string> &)> song_changed)
    : bus_(session_bus), song_changed_(std::move(song_changed)), cancellable_(g_cancellable_new()) {
    // Subscribed before ListNames is asked, so no owner change falls between the listing and the
    // following; the unsubscribe is handed to HeldId with the id.
    owner_changes_ =
        HeldId(g_dbus_connection_signal_subscribe(
                   bus_, kBusName, kBusName, "NameOwnerChanged", kBusPath, kNameSpace,
                   G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
                   [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *,
                      GVariant *parameters, gpointer self) {
                       static_cast<MprisPlayers *>(self)->on_owner_changed(parameters);
                   },
                   this, nullptr),
               [bus = bus_](guint id) { g_dbus_connection_signal_unsubscribe(bus, id); });
    list_names();
}

MprisPlayers::~MprisPlayers() {
    // Each pending call then finishes with G_IO_ERROR_CANCELLED, which on_call_done returns on
    // before touching self, still freeing its context.
    g_cancellable_cancel(cancellable_.get());
}

void MprisPlayers::list_names() {
    // The context is released to GDBus and reclaimed by on_call_done, which GIO runs once for each
    // call.
    auto context =
        std::make_unique<CallContext>(CallContext{this, CallContext::Kind::names, {}, {}, nullptr});
    g_dbus_connection_call(bus_, kBusName, kBusPath, kBusName, "ListNames", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                           on_call_done, context.release());
}

void MprisPlayers::look_up_owner(const std::string &name) {
    auto context = std::make_unique<CallContext>(
        CallContext{this, CallContext::Kind::owner, name, {}, nullptr});
    // If the name has lost its owner, this call fails; on_call_done then drops it without a
    // report, since NameOwnerChanged tells of the leaving.
    g_dbus_connection_call(bus_, kBusName, kBusPath, kBusName, "GetNameOwner",
                           g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(), on_call_done,
                           context.release());
}

void MprisPlayers::read_property(const std::string &name, const char *property) {
    // Only players still followed are read; the owner stored for them is the call's destination.
    const auto found = players_.find(name);
    if (found == players_.end()) {
        return;
    }
    auto context = std::make_unique<CallContext>(
        CallContext{this, CallContext::Kind::property, name, found->second.owner, property});
    // Sent to the owner's unique name so the answer comes from that process, and with
    // NO_AUTO_START so the bus starts nothing for it.
    g_dbus_connection_call(bus_, found->second.owner.c_str(), kPlayerPath, kProperties, "Get",
                           g_variant_new("(ss)", kPlayerInterface, property), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(), on_call_done,
                           context.release());
}

void MprisPlayers::on_call_done(GObject *source, GAsyncResult *result, gpointer data) {
    // Owned at once so the context is freed on every return below.
    const std::unique_ptr<CallContext> context(static_cast<CallContext *>(data));
    kesa::ErrorSlot error;
    const kesa::VariantOwner reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the agent no longer follows players; `self` is gone
    }
    MprisPlayers &self = *context->self;
    if (!reply) {
        // A player that left meanwhile is told by NameOwnerChanged; anything else is odd.
        if (context->kind == CallContext::Kind::names) {
            report("cannot list the media players: " + kesa::error_text(error.get()));
        } else if (context->kind == CallContext::Kind::property) {
            const auto found = self.players_.find(context->name);
            // A failure from a player that has left or changed hands is expected and not reported.
            if (found != self.players_.end() && found->second.owner == context->owner) {
                report("cannot read " + std::string(context->property) + " of " + context->name +
                       ": " + kesa::error_text(error.get()));
            }
        }
        return;
    }
    switch (context->kind) {
    case CallContext::Kind::names: {
        // The reply is (as); child 0 is the array of names, a new reference owned on the next
        // line.
        GVariant *names = g_variant_get_child_value(reply.get(), 0);
        const kesa::VariantOwner owned(names);
        self.on_names_listed(names);
        break;
    }
    case CallContext::Kind::owner: {
        const gchar *owner = nullptr;
        // The owner string is borrowed from reply; add_player copies it while reply is still
        // alive.
        g_variant_get(reply.get(), "(&s)", &owner);
        // NameOwnerChanged may have added the player while this lookup was on its way; the entry
        // already there is kept.
        if (self.players_.count(context->name) == 0) {
            self.add_player(context->name, owner);
        }
        break;
    }
    case CallContext::Kind::property: {
        const auto found = self.players_.find(context->name);
        if (found == self.players_.end() || found->second.owner != context->owner) {
            return; // an answer for a player that has gone or changed hands
        }
        GVariant *value = nullptr;
        // Unpacking (v) gives a new reference to the inner value, owned on the next line.
        g_variant_get(reply.get(), "(v)", &value);
        const kesa::VariantOwner owned(value);
        self.take_property(context->name, context->property, value);
        // Each answered property may change the chosen song, so tell() runs after each one.
        self.tell();
        break;
    }
    }
}

void MprisPlayers::on_names_listed(GVariant *names) {
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const gchar *name = nullptr;
    // Names already followed are skipped; each of the others gets an owner lookup before it is
    // added.
    while (g_variant_iter_next(&iter, "&s", &name)) {
        if (is_player_name(name) && players_.count(name) == 0) {
            look_up_owner(name);
        }
    }
}

void MprisPlayers::on_owner_changed(GVariant *parameters) {
    const gchar *name = nullptr;
    const gchar *old_owner = nullptr;
    const gchar *new_owner = nullptr;
    // The arguments are the name, its old owner and its new owner, with empty for none: empty old
    // means the name was just taken, empty new means it was given up, and both set means it
    // changed hands.
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (!is_player_name(name)) {
        return;
    }
    // On a hand-over, removing before adding drops the old process's readings and start order.
    if (old_owner[0] != '\0') {
        remove_player(name);
    }
    if (new_owner[0] != '\0') {
        add_player(name, new_owner);
    }
    tell();
}

// Follows the player's changes first, then reads its status and metadata, so that no change
// falls between the reading and the subscription.
void MprisPlayers::add_player(const std::string &name, const std::string &owner) {
    // Clears any earlier entry for the name and its choice data before the new ones are made.
    remove_player(name);
    Player &player = players_[name];
    player.owner = owner;
    // The pair is freed by the destroy function below when GDBus drops the subscription.
    auto context = std::make_unique<std::pair<MprisPlayers *, std::string>>(this, name);
    // Matches only signals sent by this owner's unique name, so another process's changes are not
    // taken for this player's.
    player.properties_changed =
        HeldId(g_dbus_connection_signal_subscribe(
                   bus_, owner.c_str(), kProperties, "PropertiesChanged", kPlayerPath,
                   kPlayerInterface, G_DBUS_SIGNAL_FLAGS_NONE,
                   [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *,
                      GVariant *parameters, gpointer data) {
                       auto *where = static_cast<std::pair<MprisPlayers *, std::string> *>(data);
                       where->first->on_properties_changed(where->second, parameters);
                   },
                   context.release(),
                   [](gpointer data) {
                       std::unique_ptr<std::pair<MprisPlayers *, std::string>> reclaimed(
                           static_cast<std::pair<MprisPlayers *, std::string> *>(data));
                   }),
               [bus = bus_](guint id) { g_dbus_connection_signal_unsubscribe(bus, id); });
    // Both readings go out after the subscription, so a change made meanwhile arrives either as a
    // signal or in the reading.
    read_property(name, "PlaybackStatus");
    read_property(name, "Metadata");
}

void MprisPlayers::remove_player(const std::string &name) {
    players_.erase(name);
    choice_.remove(name);
}

// Only PlaybackStatus and Metadata are taken; a PlaybackStatus that is not a string is reported
// and leaves the choice as it was.
void MprisPlayers::take_property(const std::string &name, const char *property, GVariant *value) {
    const std::string which = property;
    if (which == "PlaybackStatus") {
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            choice_.status(name, g_variant_get_string(value, nullptr));
        } else {
            report(name + " gives a PlaybackStatus that is no text");
        }
    } else if (which == "Metadata") {
        choice_.song(name, song_text(value));
    }
}

void MprisPlayers::on_properties_changed(const std::string &name, GVariant *parameters) {
    GVariant *changed = nullptr;
    const gchar **invalidated = nullptr;
    // The interface name is skipped, the changed values come as a new reference, and the
    // invalidated names come as an array whose strings are borrowed from parameters, so only the
    // array itself is freed with g_free.
    g_variant_get(parameters, "(&s@a{sv}^a&s)", nullptr, &changed, &invalidated);
    const kesa::VariantOwner owned(changed);
    const std::unique_ptr<const gchar *, decltype(&g_free)> owned_names(invalidated, g_free);
    // Changed values are taken as they come, for only the two properties followed.
    for (const char *property : {"PlaybackStatus", "Metadata"}) {
        const kesa::VariantOwner value(g_variant_lookup_value(changed, property, nullptr));
        if (value) {
            take_property(name, property, value.get());
        }
    }
    // An invalidated property comes without its value, so it is read again with Get, and its
    // answer arrives later through on_call_done.
    for (const gchar **each = invalidated; each != nullptr && *each != nullptr; ++each) {
        const std::string property = *each;
        if (property == "PlaybackStatus") {
            read_property(name, "PlaybackStatus");
        } else if (property == "Metadata") {
            read_property(name, "Metadata");
        }
    }
    // One tell() for the whole signal, however many properties it carried.
    tell();
}

void MprisPlayers::tell() {
    const std::optional<std::string> song = choice_.chosen_song();
    // told_ starts as nullopt, so nothing is told until some player plays a song, and a song
    // chosen again is not told twice.
    if (song == told_) {
        return;
    }
    told_ = song;
    song_changed_(song);
}

} // namespace kesasession
