// A handset of either profile whose daemon serves, for the tests of what both profiles do
// alike. The facts are changed through the profile's hands (sim::PlatformHands).
#pragma once

#include <vector>

#include "chip_under_test.h"
#include "e2e_support.h"

#include <functional>

namespace e2e {

// The platform profiles of this build's kesad.
inline std::vector<sim::Profile> built_profiles() {
    std::vector<sim::Profile> built;
    if (KESA_WITH_HANDSET) {
        built.push_back(sim::Profile::handset);
    }
    if (KESA_WITH_MAINLINE) {
        built.push_back(sim::Profile::mainline);
    }
    return built;
}

inline const char *profile_name(sim::Profile profile) {
    return profile == sim::Profile::handset ? "handset" : "mainline";
}

// The output power each profile's chip receives on air, without and with a charger: the
// handset chip's calibrated 150 lowered to 125; the V4L2 modulator's default 120 lowered by a
// tenth of its range 88..120.
inline std::int64_t on_air_power(sim::Profile profile) {
    return profile == sim::Profile::handset ? 150 : 120;
}
inline std::int64_t charger_power(sim::Profile profile) {
    return profile == sim::Profile::handset ? 125 : 117;
}

class ProfileHandset {
  public:
    // Starts the daemon and waits for its start-up "info"; the recorder is cleared. In both
    // profiles the card's "KESA Function" element routes audio to the transmitter (see
    // configure_routing).
    // `before_start` changes the handset before the daemon starts.
    void start(sim::Profile profile, sim::HandsetOptions options = {},
               const std::function<void(sim::Handset &)> &before_start = {});
    void switch_on();
    // The events a fact caused, then nothing more: a frequency Set sent afterwards is answered
    // and announced with no other event in between or after.
    void expect_only(const std::vector<sim::BusEvent> &expected);
    std::string state();
    std::string startable();
    // Mainline: waits until the daemon has read the sound card's controls and playback in one
    // whole poll begun after this call (the card's control reads tell it); false when it did
    // not within the deadline. Handset: true at once (its audio server sends each change).
    bool card_polled();

    sim::Handset &handset() { return *handset_; }
    // Mainline: false leaves the routing element unset (audio always goes to the
    // transmitter), for a start() to come.
    bool configure_routing = true;
    sim::PlatformHands &hands() { return handset_->hands(); }
    ChipUnderTest &chip() { return *chip_; }

  private:
    std::unique_ptr<sim::Handset> handset_;
    std::unique_ptr<ChipUnderTest> chip_;
};

} // namespace e2e
