// The settings the daemon keeps between starts, as the simulator seeds and shows them: GConf
// on the handset, the state file in the mainline profile.
#pragma once

#include <string>

#include "handset.h"

namespace simulate {

// The handset options of a machine in the mainline profile: a V4L2 modulator, and the sound
// card's "KESA Function" element configured as the routing element, so that the mixer can
// route audio to the transmitter as on the handset.
void use_mainline_profile(sim::HandsetOptions &options);

// Writes the mainline daemon's state file with a frequency (kHz) and the transmitter off, for
// the daemon to find at its next start.
void seed_state_file(sim::Handset &handset, unsigned khz);

// "stored in GConf: frequency 95000, enabled false", or "stored in the state file: ...".
std::string stored_settings(sim::Handset &handset);

} // namespace simulate
