#include "root/chip_choice.h"

#include "drivers/handset/handset_chip.h"

namespace kesa {

std::unique_ptr<TransmitterChip> choose_chip() {
    return std::make_unique<HandsetChip>();
}

} // namespace kesa
