/* Finding a radio node with an FM modulator: one that is named, or the first of /dev/radioN. */
#ifndef KESA_MODULATOR_PROBE_H
#define KESA_MODULATOR_PROBE_H

#include <optional>
#include <string>

#include "drivers/v4l2/modulator_node.h"

namespace kesa {

/* A node with a modulator, or why the node is not one ("PATH: reason"). */
struct ModulatorOpening {
    std::optional<ModulatorNode> node;
    std::string failure;
    /* The node answered EBUSY: a driver that allows one open at a time has it open elsewhere. */
    bool held_elsewhere = false;
};

/* Opens the node and checks that its capabilities hold a modulator. */
ModulatorOpening open_modulator(const std::string &path);

/* The radio nodes in /dev in the order of their numbers; the first whose capabilities hold a
 * modulator. Nodes that are no modulator are closed again without a word. */
std::optional<ModulatorNode> find_modulator();

} // namespace kesa

#endif
