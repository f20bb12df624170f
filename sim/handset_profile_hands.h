// The facts of the handset profile: the handset's own services and its sound card's element.
#pragma once

#include "platform_hands.h"

namespace sim {

class Handset;

// Headphones and USB through HAL's jack and USB controller conditions, the call and offline
// mode through mode control, the charger through the battery service, the routing through the
// sound card's function element, and audio through playback into the audio server's sink.
class HandsetProfileHands final : public PlatformHands {
  public:
    explicit HandsetProfileHands(Handset &handset) : handset_(handset) {}

    void headphones(bool in) override;
    void usb_host(bool connected) override;
    void call(bool active) override;
    void offline(bool on) override;
    void charger(bool connected) override;
    void routing(bool to_transmitter) override;
    void audio(bool playing) override;

  private:
    Handset &handset_;
};

} // namespace sim
