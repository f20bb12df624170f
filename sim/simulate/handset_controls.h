// The interactive simulator's hands on the handset: jack, USB, device mode, calls, charger,
// audio, mixer and region, each changed as the platform would change it.
#pragma once

#include <string>

#include "controls.h"
#include "daemon_view.h"
#include "device_log.h"
#include "handset.h"
#include "sink_events.h"

namespace simulate {

// The handset profile's facts, through the handset's own services. Each operation returns once
// the daemon has taken the change in (for a bus signal, once the bus has routed it to the
// daemon; for the audio and the mixer, once the daemon has read the new state).
class HandsetControls final : public Controls {
  public:
    HandsetControls(sim::Handset &handset, DeviceLog &devices, SinkEvents &sink_events,
                    DaemonView &view)
        : handset_(handset), devices_(devices), sink_events_(sink_events), view_(view) {}

    void headphones(bool in) override;
    // The USB controller's mode, e.g. "b_idle" (no cable) or "b_peripheral".
    void usb(const std::string &mode) override;
    void device_mode(bool offline) override;
    void call(bool active) override;
    void charger(bool connected) override;
    void audio(bool playing) override;
    void mixer(bool on) override;
    void region(int code) override;
    // Not a fact of the handset's platform: says so.
    void authorization(bool allowed) override;
    // The handset's chip is built in: says so.
    void modulator(bool in) override;

    // "headphones out, USB b_idle, mode normal, no call, charger off, audio stopped,
    // mixer off, region 2".
    std::string describe() const override;

  private:
    bool daemon_running() { return !view_.owner().empty(); }

    sim::Handset &handset_;
    DeviceLog &devices_;
    SinkEvents &sink_events_;
    DaemonView &view_;
    bool headphones_in_ = false;
    std::string usb_mode_ = "b_idle";
    bool offline_ = false;
    bool call_active_ = false;
    bool charger_connected_ = false;
    bool playing_ = false;
    bool mixer_on_ = false;
    int region_ = 2;
};

} // namespace simulate
