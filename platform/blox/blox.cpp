/*
 * Keeps the calibration store in plain files. blox_init takes the folder from BLOX_DIR, or the
 * default when that is unset or empty, and copies it into a handle. blox_read_block checks the
 * block name and reads the file at folder/name whole into a malloc'd buffer. blox_finish frees the
 * handle. The handle holds only the folder path, so reads need blox_init first and nothing may
 * follow blox_finish.
 */
#include "blox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct blox_handle {
    char directory[PATH_MAX];
};

namespace {

constexpr const char *kDefaultDirectory = "/var/lib/blox";
// 1 << 20 bytes, that is 1 MiB: a block file larger than this is refused with -EINVAL rather than
// read.
constexpr size_t kLargestBlock = 1 << 20;

// Rejects null and empty names, names starting with a dot (so ".", ".." and hidden files) and any
// name with a slash, so a read never leaves the one folder.
bool valid_block_name(const char *name) {
    return name != nullptr && name[0] != '\0' && name[0] != '.' &&
           std::strchr(name, '/') == nullptr;
}

/* Reads a regular file of bounded size whole into a malloc'd buffer. */
int read_whole_file(const std::string &path, void **data, size_t *length) {
    // O_NOFOLLOW refuses a symbolic link as the last path part. O_NONBLOCK keeps open from waiting
    // on a FIFO, which the fstat check then turns away as not regular.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -errno;
    }
    struct stat info {};
    if (fstat(fd, &info) < 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kLargestBlock) {
        close(fd);
        return -EINVAL;
    }
    size_t size = static_cast<size_t>(info.st_size);
    // An empty file still gets a one-byte buffer, because malloc(0) may return null, and the
    // caller sees length 0.
    char *buffer = static_cast<char *>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) {
        close(fd);
        return -ENOMEM;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    close(fd);
    *data = buffer;
    *length = done;
    return 0;
}

} // namespace

extern "C" int blox_init(blox_handle **handle) {
    if (handle == nullptr) {
        return -EINVAL;
    }
    const char *directory = std::getenv("BLOX_DIR");
    if (directory == nullptr || directory[0] == '\0') {
        directory = kDefaultDirectory;
    }
    if (std::strlen(directory) >= PATH_MAX) {
        return -ENAMETOOLONG;
    }
    *handle = static_cast<blox_handle *>(std::calloc(1, sizeof(blox_handle)));
    if (*handle == nullptr) {
        return -ENOMEM;
    }
    std::strcpy((*handle)->directory, directory);
    return 0;
}

extern "C" int blox_read_block(blox_handle *handle, const char *name, void **data, size_t *length,
                               int flags) {
    if (handle == nullptr || data == nullptr || length == nullptr || flags != 0 ||
        !valid_block_name(name)) {
        return -EINVAL;
    }
    return read_whole_file(std::string(handle->directory) + "/" + name, data, length);
}

extern "C" void blox_finish(blox_handle *handle) {
    std::free(handle);
}
