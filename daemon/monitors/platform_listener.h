/* What the monitors tell: typed facts about the handset, one call per reading. A reading is
 * passed on each time it is taken, also when it equals the one before. Whether a transmitter
 * is connected is told by the chip's holder instead (drivers/chip_presence_listener.h). */
#ifndef KESA_PLATFORM_LISTENER_H
#define KESA_PLATFORM_LISTENER_H

namespace kesa {

class PlatformListener {
  public:
    virtual void headphones_read(bool plugged) = 0;
    virtual void usb_read(bool connected) = 0;
    virtual void device_mode_read(bool offline) = 0;
    virtual void call_read(bool active) = 0;
    virtual void charger_read(bool connected) = 0;
    /* The audio server's transmitter sink is running (sound is being played into it). */
    virtual void sink_running_read(bool running) = 0;
    /* The sound card routes audio to the transmitter; told only when it changed. */
    virtual void mixer_routing_changed(bool routed) = 0;

  protected:
    ~PlatformListener() = default;
};

} // namespace kesa

#endif
