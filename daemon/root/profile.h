/* The platform profile: which set of platform services the daemon listens to and where it keeps
 * the user's settings. `handset` is the original handset's (its services and GConf); `mainline`
 * is a current distribution's (kernel devices, standard bus services, a state file). */
#ifndef KESA_PROFILE_H
#define KESA_PROFILE_H

#include <optional>
#include <string_view>

namespace kesa {

enum class Profile { handset, mainline };

/* The transmitter chip the daemon drives: the handset's, or a V4L2 FM modulator. */
enum class ChipKind { handset, v4l2 };

/* The profile of a name in the configuration file (letter case does not matter); nothing for
 * an unknown name. */
std::optional<Profile> profile_from_name(std::string_view name);

/* The profile's name in the configuration file: "handset" or "mainline". */
const char *profile_name(Profile profile);

/* The configured profile when there is one; otherwise the only profile the build has, when it
 * has only one; otherwise the one that goes with the chip: a V4L2 modulator means a current
 * distribution, the handset's chip the handset. */
Profile choose_profile(std::optional<Profile> configured, ChipKind chosen,
                       std::optional<Profile> sole_built);

} // namespace kesa

#endif
