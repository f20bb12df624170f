#include "now_playing.h"

#include "report.h"

namespace kesasession {

NowPlaying::NowPlaying(GDBusConnection *session_bus, kesaclient::Transmitter &transmitter,
                       SettingsFile file)
    : bus_(session_bus), transmitter_(transmitter), file_(std::move(file)), settings_(file_.load()),
      keeper_({settings_.user_text, settings_.song_text},
              {.send = [this](const std::string &text) { send(text); },
               .remember = [this](const RadioTextKeeper::Memory &memory) { remember(memory); }}),
      self_(std::make_shared<NowPlaying *>(this)) {
    follow_players();
    service_changed();
}

void NowPlaying::set_enabled(bool on) {
    if (settings_.enabled == on) {
        return;
    }
    settings_.enabled = on;
    save();
    follow_players();
}

// Players are followed only while the song is to be shown; off, the keeper is told that no
// song is to be shown, and so brings the user's text back.
void NowPlaying::follow_players() {
    if (!settings_.enabled) {
        players_.reset();
        keeper_.show_song(std::nullopt);
        return;
    }
    if (!players_) {
        players_ = std::make_unique<MprisPlayers>(
            bus_, [this](const std::optional<std::string> &song) { keeper_.show_song(song); });
    }
}

void NowPlaying::service_changed() {
    if (const std::optional<kesaclient::DeviceStatus> &status = transmitter_.status()) {
        keeper_.service_text(status->rds_text);
    }
}

void NowPlaying::send(const std::string &text) {
    std::weak_ptr<NowPlaying *> alive = self_;
    transmitter_.set_rds_text(
        text,
        [alive](const std::optional<kesaclient::Failure> &failure) {
            const std::shared_ptr<NowPlaying *> self = alive.lock();
            if (failure) {
                report("the radio text was not changed: " + failure->text);
            }
            if (self) {
                (*self)->keeper_.sent(!failure);
            }
        },
        kesaclient::Interaction::forbidden);
}

void NowPlaying::remember(const RadioTextKeeper::Memory &memory) {
    // While off and with no song of the agent's on the service, nothing needs to last.
    const bool lasting = settings_.enabled || settings_.song_text || memory.song_text;
    settings_.user_text = memory.user_text;
    settings_.song_text = memory.song_text;
    if (lasting) {
        save();
    }
}

void NowPlaying::save() {
    file_.save(settings_);
}

} // namespace kesasession
