/*
 * Takes an exclusive flock on the chip's attribute folder and keeps that descriptor open, so the
 * lock lasts as long as this object holds it; interrupted waits are retried.
 */
#include "drivers/handset/chip_claim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace kesa {

void ChipClaim::acquire(const std::string &directory) {
    UniqueFd folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return;
    }
    int locked = 0;
    do {
        locked = flock(folder.get(), LOCK_EX);
    } while (locked < 0 && errno == EINTR);
    if (locked == 0) {
        folder_ = std::move(folder);
    }
}

} // namespace kesa
