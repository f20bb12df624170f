// The kernel's sound folder (/proc/asound) for the handset's sound card, in a folder of the
// test's that the daemon reads in its place (KESAD_ASOUND_DIR): umockdev redirects /sys and
// /dev, not /proc.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// Made with "cards", the card's folder "card0" (with its "id") and the symlink of the card's
// id to it, and one playback device "pcm0p" with one substream "sub0", closed. Each file reads
// as the kernel writes it, and a status is replaced at once (renamed over), so a reader sees
// the old text or the new, never a part.
class AsoundFolder {
  public:
    // The id of the card, as the sound card's control device reports it.
    static constexpr std::string_view kCardId = "Handset";
    static constexpr std::string_view kRunning = "RUNNING";
    static constexpr std::string_view kClosed = "closed";

    // Creates the folder at `path`, whose parent must exist. Throws std::runtime_error when a
    // file cannot be written.
    explicit AsoundFolder(std::filesystem::path path);

    const std::filesystem::path &path() const { return path_; }

    // A substream's status: kClosed, or the state of an open one ("RUNNING", "PREPARED",
    // "PAUSED", "XRUN", ...). `device` is the device's folder: "pcm0p" (playback), "pcm1p",
    // "pcm0c" (capture). Makes the device and the substream when the card lacks them.
    void set_state(std::string_view state, std::string_view device = "pcm0p",
                   unsigned substream = 0);
    // Playback on the first substream: RUNNING, or closed.
    void set_playing(bool playing) { set_state(playing ? kRunning : kClosed); }
    // The first line of a substream's status ("state: RUNNING", "closed"); empty when it has
    // none.
    std::string status_line(std::string_view device = "pcm0p", unsigned substream = 0) const;
    // Removes every device of the card, leaving a card that has no playback substream.
    void remove_devices();

  private:
    std::filesystem::path card() const { return path_ / "card0"; }

    std::filesystem::path path_;
};

} // namespace sim
