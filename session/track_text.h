// The radio text for a song: "Artist - Title" from a player's metadata, within the length the
// transmitter's radio text takes.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <optional>
#include <string>

namespace kesasession {

// The radio text holds at most this many characters.
inline constexpr std::size_t kRadioTextCharacters = 64;

// "Artist - Title" from a player's Metadata (a{sv}): several xesam:artist joined by ", ", only
// the title when there is no artist; nullopt when the metadata has no title (nothing to show).
// The text is cut to kRadioTextCharacters.
std::optional<std::string> song_text(GVariant *metadata);

// The first `characters` characters of the UTF-8 `text`, cut on a character boundary.
std::string cut_to_characters(const std::string &text, std::size_t characters);

} // namespace kesasession
