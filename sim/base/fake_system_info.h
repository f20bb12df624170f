// Stand-in for the handset's SystemInfo service (configuration values such as the region).
#pragma once

#include "base/bus_peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Owns "com.kavri.SystemInfo" on a connection of its own. GetConfigValue(s) -> (ay): for the
// region key it answers the bytes set by the test (empty until set_region_bytes()), or an
// error while set to fail; any other key gets an error.
class FakeSystemInfo {
  public:
    static constexpr const char *kBusName = "com.kavri.SystemInfo";
    static constexpr const char *kObjectPath = "/com/kavri/SystemInfo";
    static constexpr const char *kInterface = "com.kavri.SystemInfo";
    static constexpr const char *kRegionKey = "/certs/ccc/pp/kesa-raw";

    explicit FakeSystemInfo(std::string bus_address);

    // Connects, exports the object and owns the name; false (reason printed) on failure.
    bool start();
    // Drops off the bus: the name disappears.
    void stop();

    void set_region_bytes(std::vector<std::uint8_t> bytes) { region_bytes_ = std::move(bytes); }
    void set_fails(bool fails) { fails_ = fails; }

    // GetConfigValue calls received, whatever the key.
    int queries() const { return queries_; }

  private:
    void answer(GVariant *parameters, GDBusMethodInvocation *invocation);

    std::vector<std::uint8_t> region_bytes_;
    bool fails_ = false;
    int queries_ = 0;
    BusPeer peer_; // last: ends the exports before the state above goes
};

} // namespace sim
