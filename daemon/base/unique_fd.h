/* A file descriptor closed when its owner goes. */
#ifndef KESA_UNIQUE_FD_H
#define KESA_UNIQUE_FD_H

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace kesa {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    /* Gives up the descriptor without closing it. */
    int release() { return std::exchange(fd_, -1); }

    /* Closes the descriptor held (if any) and holds fd instead. */
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            /* Closing must not disturb the errno a caller is about to report. */
            int saved = errno;
            close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

} // namespace kesa

#endif
