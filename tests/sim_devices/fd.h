// A descriptor the test opened, closed when it goes out of scope.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <utility>

// Declaring the move operations leaves Fd with no copy, so each descriptor is closed exactly once.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    // A failed open leaves -1, which `valid` reports, with errno set by open.
    Fd(const char *path, int flags) : fd_(open(path, flags)) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept {
        // The descriptor already held is closed before the other one is taken over.
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};
