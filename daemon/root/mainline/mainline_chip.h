/* The mainline profile's transmitter: a V4L2 FM modulator that may come and go while the
 * daemon runs, held in a modulator slot that a watch of the video4linux class fills and
 * empties. Built with the mainline component only. */
#ifndef KESA_MAINLINE_CHIP_H
#define KESA_MAINLINE_CHIP_H

#include <optional>
#include <string>

#include "drivers/v4l2/modulator_node.h"
#include "root/chosen_chip.h"

namespace kesa {

/* The slot with the modulator found at start (nothing: none is connected yet) and the watch
 * that follows the modulators; pinned: the only node to use. */
ChosenChip pluggable_modulator(std::optional<ModulatorNode> found,
                               std::optional<std::string> pinned,
                               std::optional<unsigned> charger_power_level);

} // namespace kesa

#endif
