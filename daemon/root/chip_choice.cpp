#include "root/chip_choice.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

#include "drivers/fixed_chip_holder.h"
#include "drivers/handset/chip_attributes.h"
#include "drivers/v4l2/modulator_chip.h"
#include "drivers/v4l2/modulator_probe.h"
#include "report/report.h"
#include "root/built_profiles.h"

namespace kesa {

namespace {

/* Only a build that can drive the handset's chip looks for it. */
bool handset_chip_absent() {
    if (!built_profile_parts(Profile::handset)) {
        return true;
    }
    struct stat status {};
    return stat(kAttributeDirectory, &status) != 0 && errno == ENOENT;
}

/* The modulator for the handset profile stays for the daemon's life; any other profile
 * (known or still to be chosen) is the mainline one, whose modulator may come and go. */
ChosenChip modulator(std::optional<ModulatorNode> node, const char *pinned,
                     std::optional<unsigned> charger_power_level, std::optional<Profile> profile) {
    if (profile == Profile::handset) {
        return {std::make_unique<FixedChipHolder>(
                    std::make_unique<ModulatorChip>(std::move(*node), charger_power_level)),
                ChipKind::v4l2,
                {}};
    }
    std::optional<std::string> pin = pinned ? std::optional<std::string>(pinned) : std::nullopt;
    return built_pluggable_modulator(std::move(node), std::move(pin), charger_power_level);
}

bool node_absent(const char *path) {
    struct stat status {};
    return stat(path, &status) != 0 && errno == ENOENT;
}

/* In the mainline profile a named node that is not there yet is waited for. */
ChosenChip named_modulator(const char *path, std::optional<unsigned> charger_power_level,
                           std::optional<Profile> profile) {
    if (profile == Profile::mainline && node_absent(path)) {
        return modulator(std::nullopt, path, charger_power_level, profile);
    }
    ModulatorOpening opening = open_modulator(path);
    if (!opening.node) {
        report::fatal(text::kNamedNodeUnusable, opening.failure.c_str());
    }
    return modulator(std::move(opening.node), path, charger_power_level, profile);
}

} // namespace

ChosenChip choose_chip(std::optional<unsigned> charger_power_level,
                       std::optional<Profile> profile) {
    const char *named = g_getenv(kRadioNodeVariable);
    if (named != nullptr && *named != '\0') {
        return named_modulator(named, charger_power_level, profile);
    }
    if (handset_chip_absent()) {
        std::optional<ModulatorNode> node = find_modulator();
        if (node || profile == Profile::mainline) {
            return modulator(std::move(node), nullptr, charger_power_level, profile);
        }
    }
    if (std::unique_ptr<TransmitterChip> handset = built_handset_chip()) {
        return {std::make_unique<FixedChipHolder>(std::move(handset)), ChipKind::handset, {}};
    }
    report::fatal(text::kNoTransmitter, text::kNoModulatorNode);
}

} // namespace kesa
