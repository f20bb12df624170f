/* The sound card's jack and routing controls and its playback, read together once a second:
 * whether headphones are plugged in (a jack's boolean control), whether the card routes audio
 * to the transmitter (a mixer element; none configured means always) and, when audio is taken
 * from the kernel, whether a playback substream of the card runs (card_playback.h). One poll
 * serves all three, as it serves the handset's mixer element, rather than the card's change
 * notices: a poll also finds a card or control that appears later, and it works alike on
 * emulated cards, which cannot deliver those notices. */
#ifndef KESA_SOUND_CARD_MONITOR_H
#define KESA_SOUND_CARD_MONITOR_H

#include <chrono>
#include <optional>
#include <string>

#include "base/timeout.h"
#include "drivers/control_element.h"
#include "monitors/mainline/card_playback.h"
#include "monitors/mainline/followed_fact.h"
#include "monitors/platform_listener.h"

namespace kesa {

inline constexpr std::chrono::milliseconds kSoundCardPollInterval{1000};

/* A control of a card: the card as alsa-lib takes it ("0", or the card's id) and the
 * control's name; an empty name is no control. */
struct CardControlName {
    std::string card;
    std::string name;
};

inline const CardControlName kDefaultJackControl{"0", "Headphone Jack"};

class SoundCardMonitor {
  public:
    /* `playback`: the card whose playback substreams tell whether audio plays (as the sink
     * running); none when another monitor tells that. */
    SoundCardMonitor(PlatformListener &listener, CardControlName jack = kDefaultJackControl,
                     CardControlName routing = {},
                     std::optional<CardPlayback> playback = std::nullopt,
                     std::chrono::milliseconds interval = kSoundCardPollInterval);

    /* Tells the first readings and starts the poll. Never fails: a card or control that is
     * missing or unreadable is reported once each time it goes, and counts as unplugged
     * (jack), not routed (mixer element) or silent (playback) until a later poll reads it. */
    void start();

    /* One reading of the controls and the playback: each is told when it differs from the last
     * told. */
    void poll();

    bool polling() const { return poll_.armed(); }

  private:
    PlatformListener &listener_;
    std::chrono::milliseconds interval_;
    std::optional<ControlElement> jack_;
    std::optional<ControlElement> routing_;
    std::optional<CardPlayback> playback_;
    FollowedFact plugged_;
    FollowedFact routed_;
    FollowedFact playing_;
    Timeout poll_;
};

} // namespace kesa

#endif
