/* One daemon at a time drives the chip: an exclusive lock on the chip's attribute folder, held
 * for the life of the process. A daemon started while another is still ending (the bus starts
 * a new one as soon as the old one has released its name) waits here until the old one is gone. */
#ifndef KESA_CHIP_CLAIM_H
#define KESA_CHIP_CLAIM_H

#include <string>

#include "base/unique_fd.h"
#include "drivers/handset/chip_attributes.h"

namespace kesa {

class ChipClaim {
  public:
    /* Blocks until no other process holds the claim. A folder that cannot be opened is not
     * claimed: the chip's attribute writes then fail and report on their own. */
    void acquire(const std::string &directory = kAttributeDirectory);
    bool held() const { return folder_.valid(); }

  private:
    UniqueFd folder_;
};

} // namespace kesa

#endif
