#include "root/chip_choice.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

#include "drivers/handset/handset_chip.h"
#include "drivers/v4l2/modulator_chip.h"
#include "drivers/v4l2/modulator_probe.h"
#include "report/report.h"

namespace kesa {

namespace {

bool handset_chip_absent() {
    struct stat status {};
    return stat(kAttributeDirectory, &status) != 0 && errno == ENOENT;
}

std::unique_ptr<TransmitterChip> named_modulator(const char *path) {
    ModulatorOpening opening = open_modulator(path);
    if (!opening.node) {
        report::fatal(text::kNamedNodeUnusable, opening.failure.c_str());
    }
    return std::make_unique<ModulatorChip>(std::move(*opening.node));
}

} // namespace

std::unique_ptr<TransmitterChip> choose_chip() {
    const char *named = g_getenv(kRadioNodeVariable);
    if (named != nullptr && *named != '\0') {
        return named_modulator(named);
    }
    if (handset_chip_absent()) {
        if (std::optional<ModulatorNode> node = find_modulator()) {
            return std::make_unique<ModulatorChip>(std::move(*node));
        }
    }
    return std::make_unique<HandsetChip>();
}

} // namespace kesa
