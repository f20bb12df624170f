// A PlatformListener that records every call it receives, in order, as text.
#pragma once

#include <string>
#include <vector>

#include "monitors/platform_listener.h"

namespace mainline {

// Records each reading as its fact and " 1" or " 0", so a test compares the whole sequence,
// repeated values included, with a vector of strings.
class RecordingListener final : public kesa::PlatformListener {
  public:
    void headphones_read(bool plugged) override { record("headphones", plugged); }
    void usb_read(bool connected) override { record("usb", connected); }
    void device_mode_read(bool offline) override { record("offline", offline); }
    void call_read(bool active) override { record("call", active); }
    void charger_read(bool connected) override { record("charger", connected); }
    void sink_running_read(bool running) override { record("sink running", running); }
    void mixer_routing_changed(bool routed) override { record("routed", routed); }

    // "usb 1", "offline 0", ...
    std::vector<std::string> calls;

  private:
    // Appends in call order, so a test can also check the order of readings made within one poll.
    void record(const char *fact, bool value) {
        calls.push_back(std::string(fact) + (value ? " 1" : " 0"));
    }
};

} // namespace mainline
