// The facts a test or the simulator changes on the handset, in words that mean the same on
// either platform profile.
#pragma once

namespace sim {

// Each method changes the fact on the stand-in of the platform part the daemon reads it from,
// and returns once that stand-in has sent what the platform would send (a signal, a uevent; a
// control that is polled has simply changed). Whether the daemon has taken it in is for the
// caller to wait for. Throws std::runtime_error when a stand-in refuses the change.
class PlatformHands {
  public:
    virtual ~PlatformHands() = default;
    virtual void headphones(bool in) = 0;
    // A USB cable to a computer's port.
    virtual void usb_host(bool connected) = 0;
    virtual void call(bool active) = 0;
    virtual void offline(bool on) = 0;
    virtual void charger(bool connected) = 0;
    // Whether the sound card sends audio to the transmitter.
    virtual void routing(bool to_transmitter) = 0;
    // Whether audio plays, where the profile's daemon hears it: the audio server's sink runs
    // (returns once the server reports it so), or the sound card's playback substream does.
    virtual void audio(bool playing) = 0;
};

} // namespace sim
