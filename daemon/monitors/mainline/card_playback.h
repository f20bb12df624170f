/* Whether a sound card plays, as the kernel reports it in /proc/asound: the card's folder
 * (cardN, or the symlink named by the card's id) has a folder pcmMp for each playback device,
 * and in it a folder subK for each substream, whose file "status" begins with "state: RUNNING"
 * while a client plays through it ("closed" when none has it open, "state: PREPARED", "state:
 * PAUSED" and so on otherwise). This holds whatever plays: a sound server of any user or a
 * plain ALSA client, and needs no connection to any of them. */
#ifndef KESA_CARD_PLAYBACK_H
#define KESA_CARD_PLAYBACK_H

#include <filesystem>
#include <optional>
#include <string>

namespace kesa {

inline constexpr const char *kAsoundFolder = "/proc/asound";
/* Names another folder to read in place of /proc/asound (an image's or a test's). */
inline constexpr const char *kAsoundFolderVariable = "KESAD_ASOUND_DIR";

/* What one read found: whether a playback substream runs, or why the card cannot be read. */
struct PlaybackReading {
    std::optional<bool> running;
    std::string problem; /* e.g. "/proc/asound/card1: No such file or directory" */
};

class CardPlayback {
  public:
    /* `card` as the configuration names it: a number ("0") or the card's id ("PCH"). */
    CardPlayback(const std::filesystem::path &asound_folder, const std::string &card);

    /* Reads every playback substream's status now: running when any of them is RUNNING. A
     * card with no playback substream is not running; a card folder that is missing or cannot
     * be listed gives no state. A substream that cannot be read (one that goes while it is
     * read) counts as not running. */
    PlaybackReading read() const;

    const std::filesystem::path &card_folder() const { return card_folder_; }

  private:
    std::filesystem::path card_folder_;
};

} // namespace kesa

#endif
