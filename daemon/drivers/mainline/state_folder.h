/* The daemon's state folder, where files are replaced whole: a new file is written beside the
 * old one under a temporary name, synced and renamed over it, so that a reader, a crash or a
 * power cut meets the old file or the new one, never a part of either. */
#ifndef KESA_STATE_FOLDER_H
#define KESA_STATE_FOLDER_H

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace kesa {

inline constexpr const char *kStateFolder = "/var/lib/kesad";
inline constexpr const char *kStateFolderVariable = "STATE_DIRECTORY";

/* The folder a service manager gives in $STATE_DIRECTORY (the first one when it lists several,
 * separated by colons), or the standard one when the variable is unset or empty. Nothing when
 * it is not an absolute path. */
std::optional<std::string> state_folder_path(const char *state_directory);

/* What reading a file of the folder found. */
struct FolderRead {
    enum class Outcome { read, missing, failed };
    Outcome outcome;
    std::string text;   /* read */
    std::string reason; /* failed */
};

/* Which step of replacing a file failed, and the system's errno (0 when the step has none). */
struct ReplaceFault {
    enum class Step { open_folder, unsafe_folder, create, write, sync, rename };
    Step step;
    int error;
};

class StateFolder {
  public:
    explicit StateFolder(std::string path) : path_(std::move(path)) {}

    const std::string &path() const { return path_; }

    /* The contents of the file name in the folder. A missing folder or file is `missing`; a
     * symbolic link, something other than a regular file or a file too large for a state file
     * is `failed`. */
    FolderRead read(const char *name) const;

    /* Replaces the file name with contents (mode 0644 less the umask). The folder is made when
     * it is missing (its parent is not); one that others than root may write to is not used. */
    std::optional<ReplaceFault> replace(const char *name, std::string_view contents) const;

    /* Renames the file name to aside, replacing an older one; errno when it fails. */
    std::optional<int> rename(const char *name, const char *aside) const;

  private:
    UniqueFd open_folder() const;

    std::string path_;
};

} // namespace kesa

#endif
