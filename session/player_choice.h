// Which of several media players the radio text follows: the one that most recently started
// playing; when it stops, the one of those still playing that started last.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kesasession {

class PlayerChoice {
  public:
    // The player's playback status ("Playing", "Paused", "Stopped") as last read; a player that
    // was not playing before and plays now has just started.
    void status(const std::string &player, const std::string &playback_status);
    // The player's song text, nullopt when its metadata has none.
    void song(const std::string &player, std::optional<std::string> text);
    // The player left the bus.
    void remove(const std::string &player);

    // The song of the chosen player; nullopt when none plays (or the one chosen has no song).
    std::optional<std::string> chosen_song() const;

  private:
    struct Player {
        bool playing = false;
        std::uint64_t started = 0; // when it last started playing, in the order seen
        std::optional<std::string> song;
    };

    std::map<std::string, Player> players_;
    std::uint64_t starts_ = 0;
};

} // namespace kesasession
