/* The platform profiles this kesad was built with: each is a build component of its own
 * (KESA_HANDSET_PROFILE, KESA_MAINLINE_PROFILE), so a build may have one or both. */
#ifndef KESA_BUILT_PROFILES_H
#define KESA_BUILT_PROFILES_H

#include <memory>
#include <optional>

#include "drivers/transmitter_chip.h"
#include "drivers/v4l2/modulator_node.h"
#include "root/chosen_chip.h"
#include "root/profile.h"
#include "root/profile_parts.h"

namespace kesa {

/* The parts of profile; nothing when this build lacks it. */
const ProfileParts *built_profile_parts(Profile profile);

/* The one profile of a build that has only one; nothing when it has both. */
std::optional<Profile> sole_built_profile();

/* The build option that brings profile into a build, e.g. "KESA_HANDSET_PROFILE". */
const char *profile_build_option(Profile profile);

/* The handset's chip, where the handset profile is built; nothing otherwise. */
std::unique_ptr<TransmitterChip> built_handset_chip();

/* The mainline profile's modulator that comes and goes (mainline_chip.h); only a build with
 * that profile may ask for it. */
ChosenChip built_pluggable_modulator(std::optional<ModulatorNode> found,
                                     std::optional<std::string> pinned,
                                     std::optional<unsigned> charger_power_level);

} // namespace kesa

#endif
