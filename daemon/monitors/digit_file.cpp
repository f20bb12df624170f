/*
 * Reads a small status file and turns the bytes at its start into a value through digit_value,
 * with -1 for a file that fails. read_untrusted_digit_file adds its own checks before the same
 * read.
 */
#include "monitors/digit_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "rules/digit_text.h"
#include "base/unique_fd.h"

namespace kesa {

namespace {

constexpr int kMaxBytes = 8;

// Reads at most kMaxBytes in one call. Only what that read returned goes to digit_value; a read of
// 0 bytes (empty file) or an error gives -1.
int first_digit_of(const UniqueFd &fd) {
    char buffer[kMaxBytes];
    ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got <= 0) {
        return -1;
    }
    return digit_value(std::string_view(buffer, static_cast<size_t>(got)));
}

} // namespace

int read_digit_file(const char *path) {
    // errno is cleared so that a -1 for an empty file leaves it 0, while a failed open, fstat or
    // read leaves its own code.
    errno = 0;
    UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return -1;
    }
    return first_digit_of(fd);
}

int read_untrusted_digit_file(const char *path) {
    errno = 0;
    // O_NOFOLLOW makes open fail on a symbolic link. O_NONBLOCK lets a FIFO with no writer open at
    // once instead of waiting.
    UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid()) {
        return -1;
    }
    struct stat info {};
    // A FIFO or device that got through open is refused here with errno still 0.
    if (fstat(fd.get(), &info) < 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return first_digit_of(fd);
}

} // namespace kesa
