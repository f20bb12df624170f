// The media players on the session bus (the names "org.mpris.MediaPlayer2.*"), followed from
// the start (ListNames) and as they come and go (NameOwnerChanged): their playback status and
// metadata at /org/mpris/MediaPlayer2, read with Properties.Get and followed through
// PropertiesChanged. Tells the song of the player that most recently started playing.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "glib_owners.h"
#include "held_id.h"
#include "player_choice.h"

namespace kesasession {

class MprisPlayers {
  public:
    // `song_changed` runs on the main context with the chosen player's song text (cut to the
    // radio text's length), or nullopt when nothing plays any more; only when it changed.
    MprisPlayers(GDBusConnection *session_bus,
                 std::function<void(const std::optional<std::string> &)> song_changed);
    // Cancels every call in flight and ends every subscription: no callback runs afterwards.
    ~MprisPlayers();
    MprisPlayers(const MprisPlayers &) = delete;
    MprisPlayers &operator=(const MprisPlayers &) = delete;

  private:
    struct Player {
        std::string owner; // the unique name of the process that owns the player's name
        HeldId properties_changed;
    };
    struct CallContext;

    void list_names();
    void on_names_listed(GVariant *names);
    void look_up_owner(const std::string &name);
    void add_player(const std::string &name, const std::string &owner);
    void remove_player(const std::string &name);
    void read_property(const std::string &name, const char *property);
    void take_property(const std::string &name, const char *property, GVariant *value);
    void on_owner_changed(GVariant *parameters);
    void on_properties_changed(const std::string &name, GVariant *parameters);
    void tell();

    static void on_call_done(GObject *source, GAsyncResult *result, gpointer data);

    GDBusConnection *bus_;
    std::function<void(const std::optional<std::string> &)> song_changed_;
    kesa::ObjectOwner<GCancellable> cancellable_;
    HeldId owner_changes_;
    std::map<std::string, Player> players_;
    PlayerChoice choice_;
    std::optional<std::string> told_;
};

} // namespace kesasession
