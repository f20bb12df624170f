// The facts of the mainline profile: the kernel's devices and a current distribution's
// services.
#pragma once

#include <optional>
#include <string>

#include "mainline_platform.h"
#include "platform_hands.h"

namespace sim {

class PulseServer;
class SoundCard;

// Headphones through the sound card's jack control, USB through the USB power supply (online,
// on a host's port "SDP"), the call through a call of ModemManager's modem, offline mode
// through every radio switch blocked by software, the charger through UPower's line power, the
// routing through the configured routing element, and audio through the state of the card's
// playback substream in the sound folder (or, where the daemon is configured to hear an audio
// server, through playback into its sink).
class MainlineProfileHands final : public PlatformHands {
  public:
    // `jack_control` and `routing_element` as the daemon's configuration names them; without a
    // routing element audio always goes to the transmitter and routing() cannot be changed.
    // `audio_server`: the server whose sink the daemon follows (audio-source=audio-server);
    // null when the daemon reads the card's playback from the kernel.
    MainlineProfileHands(MainlinePlatform &platform, SoundCard &card, std::string jack_control,
                         std::optional<std::string> routing_element, PulseServer *audio_server);

    void headphones(bool in) override;
    void usb_host(bool connected) override;
    void call(bool active) override;
    void offline(bool on) override;
    void charger(bool connected) override;
    // Throws std::logic_error without a routing element.
    void routing(bool to_transmitter) override;
    void audio(bool playing) override;

  private:
    MainlinePlatform &platform_;
    SoundCard &card_;
    std::string jack_control_;
    std::optional<std::string> routing_element_;
    PulseServer *audio_server_;
    std::string call_; // the call made by call(true), while there is one
};

} // namespace sim
