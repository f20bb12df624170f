/*
 * Reports which platform profiles this binary was built with, from KESA_WITH_HANDSET and
 * KESA_WITH_MAINLINE, and hands out each profile's parts and chips. built_profile_parts is the one
 * lookup that maps a profile to its parts, and sole_built_profile is derived from it. The chip
 * functions give null, or end the start-up, where their profile is absent.
 */
#include "root/built_profiles.h"

#include "report/report.h"

#if KESA_WITH_HANDSET
#include "root/handset/handset_profile.h"
#endif
#if KESA_WITH_MAINLINE
#include "root/mainline/mainline_chip.h"
#include "root/mainline/mainline_profile.h"
#endif

namespace kesa {

const ProfileParts *built_profile_parts(Profile profile) {
    switch (profile) {
    case Profile::handset:
#if KESA_WITH_HANDSET
        return &handset_profile_parts();
#else
        return nullptr;
#endif
    case Profile::mainline:
#if KESA_WITH_MAINLINE
        return &mainline_profile_parts();
#else
        return nullptr;
#endif
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer; it
    // counts as an unbuilt profile.
    return nullptr;
}

std::optional<Profile> sole_built_profile() {
    const bool handset = built_profile_parts(Profile::handset) != nullptr;
    const bool mainline = built_profile_parts(Profile::mainline) != nullptr;
    // Both built, or neither, leaves no single profile, so the caller must decide from the
    // configuration or the chip.
    if (handset == mainline) {
        return std::nullopt;
    }
    return handset ? Profile::handset : Profile::mainline;
}

const char *profile_build_option(Profile profile) {
    return profile == Profile::handset ? "KESA_HANDSET_PROFILE" : "KESA_MAINLINE_PROFILE";
}

std::unique_ptr<TransmitterChip> built_handset_chip() {
#if KESA_WITH_HANDSET
    return make_handset_chip();
#else
    return nullptr;
#endif
}

ChosenChip built_pluggable_modulator(std::optional<ModulatorNode> found,
                                     std::optional<std::string> pinned,
                                     std::optional<unsigned> charger_power_level) {
#if KESA_WITH_MAINLINE
    return pluggable_modulator(std::move(found), std::move(pinned), charger_power_level);
#else
    (void)found;
    (void)pinned;
    (void)charger_power_level;
    // The casts above mark the arguments as used in this branch; report::fatal ends the start-up
    // and names the mainline build option.
    report::fatal(text::kProfileMissing, profile_build_option(Profile::mainline));
#endif
}

} // namespace kesa
