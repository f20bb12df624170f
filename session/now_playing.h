// The playing song as the transmitter's radio text, while the user has it on: follows the
// media players while on, has the keeper decide, sends its changes to the service without
// asking the user to authenticate, and keeps the setting and the user's text in the key file.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include "mpris_players.h"
#include "now_playing_settings.h"
#include "radio_text_keeper.h"
#include "transmitter.h"

namespace kesasession {

class NowPlaying {
  public:
    NowPlaying(GDBusConnection *session_bus, kesaclient::Transmitter &transmitter,
               SettingsFile file);
    NowPlaying(const NowPlaying &) = delete;
    NowPlaying &operator=(const NowPlaying &) = delete;

    bool enabled() const { return settings_.enabled; }
    // The user turned it on or off: stored at once; off brings the user's text back.
    void set_enabled(bool on);
    // The service's properties were read again.
    void service_changed();

  private:
    void follow_players();
    void send(const std::string &text);
    void remember(const RadioTextKeeper::Memory &memory);
    void save();

    GDBusConnection *bus_;
    kesaclient::Transmitter &transmitter_;
    SettingsFile file_;
    NowPlayingSettings settings_;
    RadioTextKeeper keeper_;
    std::unique_ptr<MprisPlayers> players_;
    // Held by the answers to sends, which may come after this object is gone.
    std::shared_ptr<NowPlaying *> self_;
};

} // namespace kesasession
