#include "monitors/mainline/card_playback.h"

#include <glib.h>

#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace kesa {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunningLine = "state: RUNNING";

/* "cardN" for a card number; a card's id is a symlink of that name to its cardN folder. */
std::string card_folder_name(const std::string &card) {
    guint64 number = 0;
    if (g_ascii_string_to_unsigned(card.c_str(), 10, 0, G_MAXUINT, &number, nullptr)) {
        return "card" + std::to_string(number);
    }
    return card;
}

/* A name made of `prefix`, at least one digit and `suffix`: "pcm0p", "sub1". */
bool numbered(const std::string &name, std::string_view prefix, std::string_view suffix) {
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::strspn(digits.c_str(), "0123456789") == digits.size();
}

bool substream_running(const fs::path &substream) {
    std::ifstream status(substream / "status");
    std::string first_line;
    if (!std::getline(status, first_line)) {
        return false;
    }
    while (!first_line.empty() && g_ascii_isspace(first_line.back())) {
        first_line.pop_back();
    }
    return first_line == kRunningLine;
}

/* Whether an entry of a listing, in no particular order, runs; a listing that fails part
 * way is taken as far as it came. */
template <typename Runs> bool any_entry(fs::directory_iterator entry, Runs &&runs) {
    std::error_code error;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (runs(entry->path())) {
            return true;
        }
    }
    return false;
}

/* A playback device's folder "pcmMp" with a substream folder "subK" whose status is RUNNING;
 * a folder that cannot be listed has none. */
bool device_running(const fs::path &device) {
    if (!numbered(device.filename().string(), "pcm", "p")) {
        return false;
    }
    std::error_code error;
    fs::directory_iterator substreams(device, error);
    return !error && any_entry(std::move(substreams), [](const fs::path &substream) {
        return numbered(substream.filename().string(), "sub", "") && substream_running(substream);
    });
}

} // namespace

CardPlayback::CardPlayback(const fs::path &asound_folder, const std::string &card)
    : card_folder_(asound_folder / card_folder_name(card)) {}

PlaybackReading CardPlayback::read() const {
    std::error_code error;
    fs::directory_iterator devices(card_folder_, error);
    if (error) {
        return {std::nullopt, card_folder_.string() + ": " + error.message()};
    }
    return {any_entry(std::move(devices), device_running), {}};
}

} // namespace kesa
