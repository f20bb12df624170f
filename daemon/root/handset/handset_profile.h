/* The handset profile: the handset's own services (HAL, mode control, battery, SystemInfo), its
 * USB supply attribute, the "KESA Function" element, the "sink.hw0" sink and GConf; and the
 * handset's chip, which the daemon drives where no V4L2 modulator takes its place. Built with
 * the handset component only. */
#ifndef KESA_HANDSET_PROFILE_H
#define KESA_HANDSET_PROFILE_H

#include <memory>

#include "drivers/transmitter_chip.h"
#include "root/profile_parts.h"

namespace kesa {

const ProfileParts &handset_profile_parts();

std::unique_ptr<TransmitterChip> make_handset_chip();

} // namespace kesa

#endif
