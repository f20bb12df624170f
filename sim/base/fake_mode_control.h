// Stand-in for the handset's mode-control service (device mode and call state).
#pragma once

#include "base/bus_peer.h"

#include <optional>
#include <string>

namespace sim {

// Owns "com.kavri.vorn" on a connection of its own. Request object: get_device_mode(s) -> (s)
// answers the mode set by the test ("normal" until set_device_mode()), or an error while set
// to fail; the argument of the last request is kept. Signals on the signal object on demand.
// A test that wants the service absent simply does not start it.
class FakeModeControl {
  public:
    static constexpr const char *kBusName = "com.kavri.vorn";
    static constexpr const char *kRequestPath = "/com/kavri/vorn/request";
    static constexpr const char *kRequestInterface = "com.kavri.vorn.request";
    static constexpr const char *kSignalPath = "/com/kavri/vorn/signal";
    static constexpr const char *kSignalInterface = "com.kavri.vorn.signal";

    explicit FakeModeControl(std::string bus_address);

    // Connects, exports the request object and owns the name; false (reason printed) on failure.
    bool start();
    // Drops off the bus: the name disappears.
    void stop();

    void set_device_mode(std::string mode) { device_mode_ = std::move(mode); }
    void set_fails(bool fails) { fails_ = fails; }

    // "sig_device_mode_ind"(mode).
    bool emit_device_mode(const std::string &mode);
    // "sig_call_state_ind"(state, second).
    bool emit_call_state(const std::string &state, const std::string &second);

    // get_device_mode calls received, and the argument of the last one.
    int mode_queries() const { return mode_queries_; }
    const std::optional<std::string> &last_mode_argument() const { return last_mode_argument_; }

  private:
    void answer(GVariant *parameters, GDBusMethodInvocation *invocation);

    std::string device_mode_ = "normal";
    bool fails_ = false;
    int mode_queries_ = 0;
    std::optional<std::string> last_mode_argument_;
    BusPeer peer_; // last: ends the exports before the state above goes
};

} // namespace sim
