/*
 * Does all file work relative to one descriptor of the state folder, opened afresh for each read,
 * replace or rename. read refuses links, non-regular files and files past kLargestFile. replace
 * writes a temporary file, syncs it, renames it over the target and syncs the folder, so a reader
 * sees either the old or the new contents.
 */
#include "drivers/mainline/state_folder.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/messages.h"

namespace kesa {

namespace {

/* A state file is a few lines; anything much larger is not one. */
constexpr size_t kLargestFile = 64 * 1024;
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;
constexpr const char *kTemporarySuffix = ".new";

/* Only root (or the daemon's own user) may place or rename files in the folder: otherwise
 * another user could swap the file for a link between our steps. */
bool folder_is_safe(int folder) {
    struct stat status {};
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
           (status.st_uid == 0 || status.st_uid == geteuid()) &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that returns 0 sets no errno, so EIO is given for the caller's ReplaceFault.
            errno = written == 0 ? EIO : errno;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<std::string> read_all(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return text;
        }
        text.append(chunk, static_cast<size_t>(got));
        // Checked after each chunk, so reading stops within one chunk past 64 KiB.
        if (text.size() > kLargestFile) {
            // EFBIG lets read report a reason through g_strerror like any other read error.
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<std::string> state_folder_path(const char *state_directory) {
    // When unset or empty, the built-in folder is used.
    if (state_directory == nullptr || *state_directory == '\0') {
        return std::string(kStateFolder);
    }
    // Only the first colon-separated entry counts: "/var/lib/a:/var/lib/b" gives "/var/lib/a". A
    // relative entry such as "rel/dir", or a leading colon, gives nothing, since only absolute
    // paths are taken.
    std::string first(state_directory, std::strcspn(state_directory, ":"));
    if (first.empty() || first.front() != '/') {
        return std::nullopt;
    }
    return first;
}

UniqueFd StateFolder::open_folder() const {
    return UniqueFd(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderRead StateFolder::read(const char *name) const {
    UniqueFd folder = open_folder();
    if (!folder.valid()) {
        // A missing folder reads as a missing file, so a first start is not taken for damage.
        return errno == ENOENT ? FolderRead{FolderRead::Outcome::missing, {}, {}}
                               : FolderRead{FolderRead::Outcome::failed, {}, g_strerror(errno)};
    }
    // O_NOFOLLOW refuses a link in the file's place. O_NONBLOCK keeps the open from waiting on a
    // FIFO, which fstat then rejects.
    UniqueFd file(openat(folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno == ENOENT ? FolderRead{FolderRead::Outcome::missing, {}, {}}
                               : FolderRead{FolderRead::Outcome::failed, {}, g_strerror(errno)};
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {FolderRead::Outcome::failed, {}, text::kNotRegularFile};
    }
    std::optional<std::string> text = read_all(file.get());
    if (!text) {
        return {FolderRead::Outcome::failed, {}, g_strerror(errno)};
    }
    return {FolderRead::Outcome::read, std::move(*text), {}};
}

std::optional<ReplaceFault> StateFolder::replace(const char *name,
                                                 std::string_view contents) const {
    using Step = ReplaceFault::Step;
    UniqueFd folder = open_folder();
    // Only the last path component is created, and only when the open failed with ENOENT. If mkdir
    // fails, its errno is the one reported.
    if (!folder.valid() && errno == ENOENT && mkdir(path_.c_str(), kFolderMode) == 0) {
        folder = open_folder();
    }
    if (!folder.valid()) {
        return ReplaceFault{Step::open_folder, errno};
    }
    if (!folder_is_safe(folder.get())) {
        // Carries no errno; write_out prints its own line for this step.
        return ReplaceFault{Step::unsafe_folder, 0};
    }
    std::string temporary = std::string(name) + kTemporarySuffix;
    /* A temporary file left by a write-out that never finished goes first; creating the new
     * one exclusively and without following links then never writes through a link. */
    unlinkat(folder.get(), temporary.c_str(), 0);
    UniqueFd file(openat(folder.get(), temporary.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!file.valid()) {
        return ReplaceFault{Step::create, errno};
    }
    std::optional<ReplaceFault> fault;
    if (!write_all(file.get(), contents)) {
        fault = ReplaceFault{Step::write, errno};
    } else if (fsync(file.get()) != 0) {
        fault = ReplaceFault{Step::sync, errno};
    } else if (close(file.release()) != 0) {
        fault = ReplaceFault{Step::write, errno};
    } else if (renameat(folder.get(), temporary.c_str(), folder.get(), name) != 0) {
        fault = ReplaceFault{Step::rename, errno};
    }
    if (fault) {
        // Any failure up to and including the rename removes the temporary, and the old file is
        // left as it was.
        unlinkat(folder.get(), temporary.c_str(), 0);
        return fault;
    }
    /* The rename itself reaches the disk with the folder. */
    if (fsync(folder.get()) != 0) {
        // The new contents are already in place when this fails.
        return ReplaceFault{Step::sync, errno};
    }
    return std::nullopt;
}

std::optional<int> StateFolder::rename(const char *name, const char *aside) const {
    UniqueFd folder = open_folder();
    if (!folder.valid() || renameat(folder.get(), name, folder.get(), aside) != 0) {
        // The errno comes from whichever call failed, the open or the rename.
        return errno;
    }
    return std::nullopt;
}

} // namespace kesa
