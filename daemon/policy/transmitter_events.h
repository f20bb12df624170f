/* What the transmitter policy tells the layers above it: the notices for clients and the
 * end of an automatic switch-on's window. */
#ifndef KESA_TRANSMITTER_EVENTS_H
#define KESA_TRANSMITTER_EVENTS_H

namespace kesa {

class TransmitterEvents {
  public:
    /* Sent at once, before the transmitter is switched off because of it. */
    virtual void error_notice(const char *error_id) = 0;
    /* The state changed without a client asking: "Changed", then the policy daemon's "info",
     * after the current callback. */
    virtual void state_announcement() = 0;
    /* No automatic switch-on is pending any more. */
    virtual void resume_window_closed() = 0;

  protected:
    ~TransmitterEvents() = default;
};

} // namespace kesa

#endif
