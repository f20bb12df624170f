// Decides what the agent writes into the transmitter's radio text: the playing song while
// there is one, and the user's own text back when there is none any more. It keeps the user's
// text (the service's text before the agent put a song there, or any later change that was
// not the agent's own) and sends at most one change for each change of song, never one for
// the service's answer to its own change and never a text the service already holds. No I/O:
// the caller sends, stores and reports.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace kesasession {

class RadioTextKeeper {
  public:
    // What lasts across a restart of the agent.
    struct Memory {
        std::optional<std::string> user_text;
        std::optional<std::string> song_text; // the song the agent left on the service
        bool operator==(const Memory &) const = default;
    };
    struct Outputs {
        // Set the service's radio text; the answer comes back through sent().
        std::function<void(const std::string &text)> send;
        // The memory changed.
        std::function<void(const Memory &memory)> remember;
    };

    RadioTextKeeper(Memory memory, Outputs outputs);

    // A reading of the service's radio text (each time the properties were read).
    void service_text(const std::string &text);
    // The song to show (already cut to the radio text's length), or nullopt when nothing plays
    // or the song is not to be shown.
    void show_song(const std::optional<std::string> &song);
    // The answer to the last send: whether the service took the text.
    void sent(bool taken);

    const Memory &memory() const { return memory_; }

  private:
    struct Pending {
        std::string text;
        bool song = false;
    };

    void decide();
    void take_user_text(const std::string &text);
    void set_song_shown(std::optional<std::string> song);
    bool is_own_recent(const std::string &text) const;

    Memory memory_;
    Outputs outputs_;
    std::optional<std::string> held_; // the service's text, as far as the agent knows
    std::optional<std::string> want_; // the song to show
    std::optional<Pending> in_flight_;
    bool decide_after_answer_ = false;
    // The texts the agent set last, so that a reading that left before one of its own later
    // changes is not taken for the user's.
    std::deque<std::string> own_recent_;
};

} // namespace kesasession
