/* The mainline profile, a current distribution's: the kernel's devices (the sound card's jack
 * and routing controls and its playback, USB power supplies, radio switches), UPower,
 * ModemManager, a state file, and polkit deciding who may change the transmitter; the audio
 * server's configured sink in place of the card's playback when the configuration chooses it.
 * Built with the mainline component only. */
#ifndef KESA_MAINLINE_PROFILE_H
#define KESA_MAINLINE_PROFILE_H

#include "root/profile_parts.h"

namespace kesa {

const ProfileParts &mainline_profile_parts();

} // namespace kesa

#endif
