/* Where the transmitter policy gets its chip: a holder that has the chip connected now, or
 * none while no transmitter is connected. The policy asks it afresh for every request it makes
 * of the chip and never keeps the answer, so that a chip that goes is never driven again. Whether
 * one is connected is a fact the holder tells (ChipPresenceListener). */
#ifndef KESA_CHIP_HOLDER_H
#define KESA_CHIP_HOLDER_H

#include <cstddef>
#include <string_view>

#include "drivers/transmitter_chip.h"

namespace kesa {

class ChipHolder {
  public:
    virtual ~ChipHolder() = default;

    /* The chip connected now; nullptr while there is none, or once a request has found the one
     * held gone. */
    virtual TransmitterChip *chip() = 0;

    /* The length of an RDS text as the chips of this holder count it, against the radio text's
     * limit; also while none is connected, so that a text set then fits the next one. */
    virtual std::size_t rds_text_length(std::string_view text) const = 0;

  protected:
    ChipHolder() = default;
    ChipHolder(const ChipHolder &) = delete;
    ChipHolder &operator=(const ChipHolder &) = delete;
};

} // namespace kesa

#endif
