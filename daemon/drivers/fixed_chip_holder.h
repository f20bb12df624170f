/* The holder of a chip that stays for the daemon's life (the handset's chip, or a modulator
 * that the handset profile drives): it always has its chip, so it never tells of one coming or
 * going. */
#ifndef KESA_FIXED_CHIP_HOLDER_H
#define KESA_FIXED_CHIP_HOLDER_H

#include <memory>

#include "drivers/chip_holder.h"

namespace kesa {

class FixedChipHolder final : public ChipHolder {
  public:
    explicit FixedChipHolder(std::unique_ptr<TransmitterChip> chip) : chip_(std::move(chip)) {}

    TransmitterChip *chip() override { return chip_.get(); }
    std::size_t rds_text_length(std::string_view text) const override {
        return chip_->rds_text_length(text);
    }

  private:
    std::unique_ptr<TransmitterChip> chip_;
};

} // namespace kesa

#endif
