// One face for the two transmitter chips a handset can carry, for the tests of what the daemon
// does alike on both: what the chip received (mute, tuning, power, RDS texts), and a refusal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handset.h"

namespace e2e {

class ChipUnderTest {
  public:
    explicit ChipUnderTest(sim::Handset &handset) : handset_(handset) {}

    bool v4l2() const { return handset_.options().chip == sim::Chip::v4l2; }

    // The mute values the chip received, in order (1 muted, 0 sound on).
    std::vector<std::int32_t> mute_values() const;
    // The chip is tuned to this frequency (in the units its driver counts).
    bool tuned_to(unsigned khz) const;
    // Tunings since the last forget().
    std::size_t tunings() const;
    // The output power levels written since the last forget().
    std::vector<std::int64_t> power_writes() const;
    // The RDS texts the chip carries, without the blanks that pad them.
    std::string station_name() const;
    std::string radio_text() const;

    // Forgets the requests and writes seen so far.
    void forget();
    // From now on the chip refuses the RDS station name (and the handset chip's can no longer
    // be read).
    void refuse_station_name();

  private:
    sim::Handset &handset_;
};

} // namespace e2e
