/*
 * Keeps one attribute file in one of three forms and answers reads from whichever form is current.
 * Each method that changes the form first calls release_capture(), so a held FIFO descriptor and
 * its collected bytes do not outlive a switch to a plain, unwritable or missing file. While
 * captured, read() and reset() drain the FIFO into captured_ instead of opening the path.
 * Otherwise they go through the file itself.
 */
#include "attribute_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sim {

namespace {

// The message takes errno as it stands at the call, so this must run straight after the failing
// system call, before anything else can change errno.
[[noreturn]] void fail(const std::string &what, const std::string &path) {
    throw std::runtime_error("sim: " + what + " " + path + ": " + std::strerror(errno));
}

// A file that is already gone counts as removed, so remove(), capture() and make_unwritable() also
// work on a path that was never created.
void unlink_if_present(const std::string &path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove", path);
}

} // namespace

AttributeFile::AttributeFile(std::string real_path) : path_(std::move(real_path)) {}

AttributeFile::~AttributeFile() {
    release_capture();
}

// The descriptor is taken and -1 is left behind, so the moved-from object's destructor closes
// nothing.
AttributeFile::AttributeFile(AttributeFile &&other) noexcept
    : path_(std::move(other.path_)), capture_fd_(std::exchange(other.capture_fd_, -1)),
      captured_(std::move(other.captured_)) {}

std::string AttributeFile::read() {
    if (capture_fd_ >= 0) {
        drain();
        return captured_;
    }
    std::ifstream file(path_, std::ios::binary);
    if (!file)
        fail("cannot read", path_);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string AttributeFile::text() {
    std::string bytes = read();
    // find returns npos when there is no NUL, and substr then keeps the whole string. For "ab\0cd"
    // the result is "ab".
    return bytes.substr(0, bytes.find('\0'));
}

bool AttributeFile::exists() const {
    struct stat status;
    // lstat does not follow links, so it checks the unwritable form's link itself rather than its
    // target.
    return lstat(path_.c_str(), &status) == 0;
}

void AttributeFile::set(std::string_view bytes) {
    release_capture();
    struct stat status;
    // A FIFO or the /dev/full link is unlinked first. Opening either for writing would block on
    // the FIFO, which has no reader now, or write into /dev/full instead of making a plain file.
    if (lstat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        unlink_if_present(path_);
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        fail("cannot write", path_);
}

void AttributeFile::reset() {
    if (capture_fd_ >= 0) {
        // Pending bytes are collected before clearing, so bytes written before the reset cannot
        // turn up in the next read().
        drain();
        captured_.clear();
        return;
    }
    set("");
}

void AttributeFile::remove() {
    release_capture();
    unlink_if_present(path_);
}

void AttributeFile::make_unwritable() {
    release_capture();
    unlink_if_present(path_);
    if (symlink("/dev/full", path_.c_str()) != 0)
        fail("cannot link /dev/full as", path_);
}

void AttributeFile::capture() {
    release_capture();
    unlink_if_present(path_);
    if (mkfifo(path_.c_str(), 0644) != 0)
        fail("cannot make FIFO", path_);
    // Holding the reading end open lets writers open without blocking; their bytes wait in
    // the pipe until drain() collects them.
    capture_fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (capture_fd_ < 0)
        fail("cannot open FIFO", path_);
    captured_.clear();
}

void AttributeFile::drain() {
    char buffer[4096];
    for (;;) {
        // Reads until the pipe is empty. Each read takes at most 4096 bytes, so a larger backlog
        // takes several rounds, appended in order.
        ssize_t count = ::read(capture_fd_, buffer, sizeof buffer);
        if (count > 0) {
            captured_.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            fail("cannot read FIFO", path_);
        return; // empty: EAGAIN with a writer open, 0 without one
    }
}

void AttributeFile::release_capture() {
    if (capture_fd_ < 0)
        return;
    close(capture_fd_);
    capture_fd_ = -1;
    // The collected bytes belong to the FIFO being closed, so they are dropped with it.
    captured_.clear();
}

} // namespace sim
