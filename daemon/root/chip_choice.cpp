#include "root/chip_choice.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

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

ChosenChip modulator(ModulatorNode node, std::optional<unsigned> charger_power_level) {
    return {std::make_unique<ModulatorChip>(std::move(node), charger_power_level), ChipKind::v4l2};
}

ChosenChip named_modulator(const char *path, std::optional<unsigned> charger_power_level) {
    ModulatorOpening opening = open_modulator(path);
    if (!opening.node) {
        report::fatal(text::kNamedNodeUnusable, opening.failure.c_str());
    }
    return modulator(std::move(*opening.node), charger_power_level);
}

} // namespace

ChosenChip choose_chip(std::optional<unsigned> charger_power_level) {
    const char *named = g_getenv(kRadioNodeVariable);
    if (named != nullptr && *named != '\0') {
        return named_modulator(named, charger_power_level);
    }
    if (handset_chip_absent()) {
        if (std::optional<ModulatorNode> node = find_modulator()) {
            return modulator(std::move(*node), charger_power_level);
        }
    }
    if (std::unique_ptr<TransmitterChip> handset = built_handset_chip()) {
        return {std::move(handset), ChipKind::handset};
    }
    report::fatal(text::kNoTransmitter, text::kNoModulatorNode);
}

} // namespace kesa
