#include "radio_text_keeper.h"

#include <algorithm>

namespace kesasession {

namespace {

constexpr std::size_t kOwnRecentKept = 4;

} // namespace

RadioTextKeeper::RadioTextKeeper(Memory memory, Outputs outputs)
    : memory_(std::move(memory)), outputs_(std::move(outputs)) {}

void RadioTextKeeper::service_text(const std::string &text) {
    // While a change is on its way the reading may come from before or after it; the change's
    // own announcement brings a reading that tells.
    if (in_flight_) {
        return;
    }
    if (!held_) {
        held_ = text;
        // A song left by an earlier run of the agent is still the agent's; anything else is
        // the user's text.
        if (!(memory_.song_text && *memory_.song_text == text)) {
            take_user_text(text);
            set_song_shown(std::nullopt);
        }
        decide();
        return;
    }
    if (text == *held_ || is_own_recent(text)) {
        return;
    }
    // Someone else changed the text: it is the user's new text, and it stays on the air until
    // the next song.
    held_ = text;
    take_user_text(text);
    set_song_shown(std::nullopt);
}

void RadioTextKeeper::show_song(const std::optional<std::string> &song) {
    if (song == want_) {
        return;
    }
    want_ = song;
    if (in_flight_) {
        decide_after_answer_ = true;
        return;
    }
    decide();
}

void RadioTextKeeper::sent(bool taken) {
    if (!in_flight_) {
        return;
    }
    const Pending pending = *in_flight_;
    in_flight_.reset();
    if (taken) {
        held_ = pending.text;
        own_recent_.push_back(pending.text);
        if (own_recent_.size() > kOwnRecentKept) {
            own_recent_.pop_front();
        }
        set_song_shown(pending.song ? std::optional<std::string>(pending.text) : std::nullopt);
    }
    // A refused text is not sent again until the song changes.
    if (decide_after_answer_) {
        decide_after_answer_ = false;
        decide();
    }
}

void RadioTextKeeper::decide() {
    if (in_flight_ || !held_) {
        return;
    }
    Pending target;
    if (want_) {
        target = {*want_, true};
    } else if (memory_.song_text) {
        target = {memory_.user_text.value_or(""), false};
    } else {
        return;
    }
    if (target.text == *held_) {
        set_song_shown(target.song ? std::optional<std::string>(target.text) : std::nullopt);
        return;
    }
    in_flight_ = target;
    outputs_.send(target.text);
}

void RadioTextKeeper::take_user_text(const std::string &text) {
    if (memory_.user_text == text) {
        return;
    }
    memory_.user_text = text;
    outputs_.remember(memory_);
}

void RadioTextKeeper::set_song_shown(std::optional<std::string> song) {
    if (memory_.song_text == song) {
        return;
    }
    memory_.song_text = std::move(song);
    outputs_.remember(memory_);
}

bool RadioTextKeeper::is_own_recent(const std::string &text) const {
    return std::find(own_recent_.begin(), own_recent_.end(), text) != own_recent_.end();
}

} // namespace kesasession
