/*
 * Keeps each player's playing flag, start number and song, and picks the song of the playing
 * player with the highest start number.
 */
#include "player_choice.h"

namespace kesasession {

void PlayerChoice::status(const std::string &player, const std::string &playback_status) {
    Player &entry = players_[player];
    const bool playing = playback_status == "Playing";
    if (playing && !entry.playing) {
        // Only a change to Playing takes a new number: if A started as 1 and B as 2, B is chosen,
        // and when B pauses, A is.
        entry.started = ++starts_;
    }
    entry.playing = playing;
}

void PlayerChoice::song(const std::string &player, std::optional<std::string> text) {
    players_[player].song = std::move(text);
}

void PlayerChoice::remove(const std::string &player) {
    players_.erase(player);
}

std::optional<std::string> PlayerChoice::chosen_song() const {
    const Player *chosen = nullptr;
    for (const auto &[name, player] : players_) {
        if (player.playing && (chosen == nullptr || player.started > chosen->started)) {
            chosen = &player;
        }
    }
    return chosen == nullptr ? std::nullopt : chosen->song;
}

} // namespace kesasession
