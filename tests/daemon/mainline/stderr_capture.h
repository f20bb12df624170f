// Standard error sent to a temporary file while the capture lives.
#pragma once

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace mainline {

class StderrCapture {
  public:
    StderrCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        if (file_ == nullptr || saved_ < 0)
            throw std::runtime_error("cannot capture standard error");
        std::fflush(stderr);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written so far. Read with pread: standard error shares the file's offset.
    std::string text() {
        std::fflush(stderr);
        std::string written;
        char buffer[4096];
        ssize_t count;
        while ((count = pread(fileno(file_), buffer, sizeof buffer,
                              static_cast<off_t>(written.size()))) > 0)
            written.append(buffer, static_cast<std::size_t>(count));
        return written;
    }

    // How many lines written so far contain `part`.
    int lines_with(const std::string &part) {
        std::string written = text();
        int found = 0;
        for (std::size_t start = 0; start < written.size();) {
            std::size_t end = std::min(written.find('\n', start), written.size());
            if (written.substr(start, end - start).find(part) != std::string::npos)
                ++found;
            start = end + 1;
        }
        return found;
    }

  private:
    std::FILE *file_;
    int saved_;
};

} // namespace mainline
