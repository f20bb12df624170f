/* A file descriptor closed when its owner goes. */
#ifndef KESA_UNIQUE_FD_H
#define KESA_UNIQUE_FD_H

#include <cerrno>
#include <unistd.h>

class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) {
            /* Closing must not disturb the errno a caller is about to report. */
            int saved = errno;
            close(fd_);
            errno = saved;
        }
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

#endif
