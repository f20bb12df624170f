// A listener that keeps every reading a monitor passes on, in order, e.g. "charger on".
#pragma once

#include "monitors/platform_listener.h"

#include <chrono>
#include <string>
#include <vector>

namespace bus_monitors {

class RecordingListener final : public kesa::PlatformListener {
  public:
    void headphones_read(bool plugged) override { record("headphones", plugged); }
    void usb_read(bool connected) override { record("usb", connected); }
    void device_mode_read(bool offline) override { record("offline", offline); }
    void call_read(bool active) override { record("call", active); }
    void charger_read(bool connected) override { record("charger", connected); }
    void sink_running_read(bool running) override { record("sink running", running); }
    void mixer_routing_changed(bool routed) override { record("routed", routed); }

    // Runs the main loop until `count` readings have come in all (bounded); whether they did.
    bool wait_for(std::size_t count,
                  std::chrono::milliseconds deadline = std::chrono::seconds(15)) const;

    std::vector<std::string> readings;

  private:
    void record(const char *fact, bool value) {
        readings.push_back(std::string(fact) + (value ? " on" : " off"));
    }
};

} // namespace bus_monitors
