// The user's now-playing setting and what the agent must remember across a restart, kept in
// the key file $XDG_CONFIG_HOME/kesa/session.conf, group [now-playing].
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesasession {

struct NowPlayingSettings {
    // enabled=true|false: show the playing song as the radio text; off until the user says.
    bool enabled = false;
    // user-text: the radio text the user set, brought back when no song is shown any more.
    std::optional<std::string> user_text;
    // song-text: the song the agent put on the service and has not taken off yet, so that a
    // restarted agent knows the service's text for its own and not the user's.
    std::optional<std::string> song_text;

    bool operator==(const NowPlayingSettings &) const = default;
};

class SettingsFile {
  public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME/kesa/session.conf (~/.config when unset).
    static std::filesystem::path default_path();

    // The settings in the file. A missing file gives the defaults; a file that cannot be read
    // or parsed, or a value that is not of its kind, is told in one line and counts as the
    // defaults (now playing off).
    NowPlayingSettings load() const;
    // Writes the settings into the file (other groups and keys kept), making its folder;
    // false, told in one line, when it cannot.
    bool save(const NowPlayingSettings &settings) const;

    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace kesasession
