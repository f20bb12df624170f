/* The radio node (/dev/radioN): held open for the daemon's life; mute and tune. */
#ifndef KESA_RADIO_NODE_H
#define KESA_RADIO_NODE_H

#include <cstdint>

#include "base/result.h"
#include "base/unique_fd.h"

namespace kesa {

class RadioNode {
  public:
    /* Opens the first of /dev/radio0 and /dev/radio1 that opens; reports when neither does. */
    bool open();
    bool is_open() const { return fd_.valid(); }

    /* Mutes or unmutes the output; a failure is reported, and changes nothing else. */
    void set_mute(bool mute);

    /* Sets the tuner, reads back its unit flags and sends the frequency in those units. */
    Result tune(uint32_t khz);

  private:
    UniqueFd fd_;
};

} // namespace kesa

#endif
