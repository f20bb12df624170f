/* What a holder whose transmitter comes and goes tells: one call each time a transmitter is
 * connected (and brought up) or the one held goes away. */
#ifndef KESA_CHIP_PRESENCE_LISTENER_H
#define KESA_CHIP_PRESENCE_LISTENER_H

namespace kesa {

class ChipPresenceListener {
  public:
    virtual void transmitter_read(bool connected) = 0;

  protected:
    ~ChipPresenceListener() = default;
};

} // namespace kesa

#endif
