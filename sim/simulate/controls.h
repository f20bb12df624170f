// The interactive simulator's hands on the handset, whichever profile it runs: each operation
// says in one line what happens, makes it happen where the profile's daemon reads it, and
// returns once the daemon has taken it in, so that the narration that follows is complete.
#pragma once

#include <string>

namespace simulate {

class Controls {
  public:
    virtual ~Controls() = default;

    virtual void headphones(bool in) = 0;
    // The profile's word for the USB cable (see session_help()).
    virtual void usb(const std::string &argument) = 0;
    virtual void device_mode(bool offline) = 0;
    virtual void call(bool active) = 0;
    virtual void charger(bool connected) = 0;
    virtual void audio(bool playing) = 0;
    virtual void mixer(bool on) = 0;
    // The commands of one profile only; the command parser keeps the other's away.
    virtual void region(int code) = 0;
    virtual void authorization(bool allowed) = 0;
    // A transmitter plugged in, or pulled out.
    virtual void modulator(bool in) = 0;

    // Every fact in one line, e.g. "headphones out, USB b_idle, mode normal, no call, ...".
    virtual std::string describe() const = 0;
};

} // namespace simulate
