/* Which transmitter chip the daemon drives, decided once at start. */
#ifndef KESA_CHIP_CHOICE_H
#define KESA_CHIP_CHOICE_H

#include <memory>

#include "drivers/transmitter_chip.h"

namespace kesa {

/* The handset's chip. */
std::unique_ptr<TransmitterChip> choose_chip();

} // namespace kesa

#endif
