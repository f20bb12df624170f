/*
 * Maps profiles to and from their configuration names through one table, and picks the profile in
 * order of precedence: configured, then sole built, then from the chip kind.
 */
#include "root/profile.h"

#include <glib.h>

#include <string>

namespace kesa {

namespace {

struct ProfileName {
    Profile profile;
    const char *name;
};

constexpr ProfileName kProfileNames[] = {{Profile::handset, "handset"},
                                         {Profile::mainline, "mainline"}};

} // namespace

std::optional<Profile> profile_from_name(std::string_view name) {
    // A copy is made because g_ascii_strcasecmp needs a NUL-terminated string, and a string_view
    // need not be one.
    std::string owned(name);
    for (const ProfileName &entry : kProfileNames) {
        if (g_ascii_strcasecmp(owned.c_str(), entry.name) == 0) {
            return entry.profile;
        }
    }
    return std::nullopt;
}

const char *profile_name(Profile profile) {
    for (const ProfileName &entry : kProfileNames) {
        if (entry.profile == profile) {
            return entry.name;
        }
    }
    // A profile missing from the table gets an empty name.
    return "";
}

Profile choose_profile(std::optional<Profile> configured, ChipKind chosen,
                       std::optional<Profile> sole_built) {
    if (configured) {
        return *configured;
    }
    if (sole_built) {
        return *sole_built;
    }
    // With no configuration and both profiles built, a V4L2 modulator gives mainline, and the
    // handset chip gives handset.
    return chosen == ChipKind::v4l2 ? Profile::mainline : Profile::handset;
}

} // namespace kesa
