/*
 * Sends this process's standard error into a file in a temporary folder while the capture lives:
 * the constructor swaps the descriptor, text() and count() read the file back, and the destructor
 * restores the saved descriptor and echoes the caught text to it.
 */
#include "error_capture.h"

#include "base/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace bus_monitors {

ErrorCapture::ErrorCapture() {
    // Flushes so stdio output buffered before the capture still goes to the old target.
    std::fflush(stderr);
    const auto path = folder_.path() / "stderr";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    saved_fd_ = dup(STDERR_FILENO);
    if (fd < 0 || saved_fd_ < 0 || dup2(fd, STDERR_FILENO) < 0) {
        throw std::runtime_error(std::string("cannot catch standard error: ") +
                                 std::strerror(errno));
    }
    close(fd);
}

ErrorCapture::~ErrorCapture() {
    std::fflush(stderr);
    dup2(saved_fd_, STDERR_FILENO);
    close(saved_fd_);
    /* What was caught is shown as well, so that a failing test still tells it. */
    std::fputs(text().c_str(), stderr);
}

std::string ErrorCapture::text() const {
    std::fflush(stderr);
    return sim::read_text_file(folder_.path() / "stderr");
}

int ErrorCapture::count(const std::string &line) const {
    std::istringstream lines(text());
    int found = 0;
    for (std::string printed; std::getline(lines, printed);) {
        found += printed == line ? 1 : 0;
    }
    return found;
}

} // namespace bus_monitors
