/*
 * Creates a uniquely named folder with mkdtemp and removes it with its contents on destruction.
 * Moves hand over the path and leave the source empty, so only one owner ever removes it.
 */
#include "base/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace sim {

TempDir::TempDir() {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp") + "/kesa-sim-XXXXXX";
    // mkdtemp fills in the XXXXXX of the buffer in place, so afterwards pattern holds the created
    // path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    remove();
}

TempDir::TempDir(TempDir &&other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir &TempDir::operator=(TempDir &&other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void TempDir::remove() {
    if (path_.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    // Reported rather than thrown, since remove() runs from the destructor.
    if (error) {
        std::fprintf(stderr, "sim: cannot remove %s: %s\n", path_.c_str(), error.message().c_str());
    }
    path_.clear();
}

} // namespace sim
