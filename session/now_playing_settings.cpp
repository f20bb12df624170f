/*
 * Reads and writes the now-playing settings in a GLib key file at the path given to SettingsFile.
 * Loading gives the defaults for a missing file, and also, with a report, when the file or its
 * enabled value cannot be read. Saving reads the file first so that other groups and comments are
 * kept, then sets or removes the three keys, makes the folder and writes the whole file back.
 */
#include "now_playing_settings.h"

#include <glib/gstdio.h>

#include <cerrno>

#include "glib_owners.h"
#include "report.h"

namespace kesasession {

namespace {

constexpr const char *kGroup = "now-playing";
constexpr const char *kEnabled = "enabled";
constexpr const char *kUserText = "user-text";
constexpr const char *kSongText = "song-text";

// A missing key and a value that cannot be read as a string both give nullopt.
std::optional<std::string> optional_string(GKeyFile *file, const char *key) {
    if (!g_key_file_has_key(file, kGroup, key, nullptr)) {
        return std::nullopt;
    }
    const kesa::StringOwner value(g_key_file_get_string(file, kGroup, key, nullptr));
    if (!value) {
        return std::nullopt;
    }
    return std::string(value.get());
}

// nullopt removes the key, so a later load reads it as absent rather than as an empty text.
void store_optional(GKeyFile *file, const char *key, const std::optional<std::string> &value) {
    if (value) {
        g_key_file_set_string(file, kGroup, key, value->c_str());
    } else {
        g_key_file_remove_key(file, kGroup, key, nullptr);
    }
}

} // namespace

std::filesystem::path SettingsFile::default_path() {
    return std::filesystem::path(g_get_user_config_dir()) / "kesa" / "session.conf";
}

NowPlayingSettings SettingsFile::load() const {
    NowPlayingSettings settings;
    // A missing file is not reported.
    if (!std::filesystem::exists(path_)) {
        return settings;
    }
    kesa::KeyFileOwner file(g_key_file_new());
    kesa::ErrorSlot error;
    if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, error.out())) {
        report("cannot read " + path_.string() +
               ", taking the song as radio text to be off: " + kesa::error_text(error.get()));
        return settings;
    }
    if (g_key_file_has_key(file.get(), kGroup, kEnabled, nullptr)) {
        kesa::ErrorSlot value_error;
        const gboolean enabled =
            g_key_file_get_boolean(file.get(), kGroup, kEnabled, value_error.out());
        // A bad enabled value drops the texts too: loading stops here with all defaults.
        if (value_error) {
            report("cannot read " + path_.string() + ", taking the song as radio text to be off: " +
                   kesa::error_text(value_error.get()));
            return settings;
        }
        settings.enabled = enabled != FALSE;
    }
    settings.user_text = optional_string(file.get(), kUserText);
    settings.song_text = optional_string(file.get(), kSongText);
    return settings;
}

bool SettingsFile::save(const NowPlayingSettings &settings) const {
    kesa::KeyFileOwner file(g_key_file_new());
    // Keeps what else the file holds; a file that cannot be read is written afresh.
    g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    g_key_file_set_boolean(file.get(), kGroup, kEnabled, settings.enabled);
    store_optional(file.get(), kUserText, settings.user_text);
    store_optional(file.get(), kSongText, settings.song_text);
    // The folder is made with mode 0700 once the contents are ready; g_mkdir_with_parents returns
    // -1 and sets errno when it fails.
    if (g_mkdir_with_parents(path_.parent_path().c_str(), 0700) != 0) {
        report("cannot make the folder " + path_.parent_path().string() + ": " + g_strerror(errno));
        return false;
    }
    kesa::ErrorSlot error;
    if (!g_key_file_save_to_file(file.get(), path_.c_str(), error.out())) {
        report("cannot write " + path_.string() + ": " + kesa::error_text(error.get()));
        return false;
    }
    return true;
}

} // namespace kesasession
