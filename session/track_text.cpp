/*
 * Builds the radio text from a player's metadata dictionary. song_text checks the dictionary and
 * its title, then gathers artists through artists_of and joins them with ", " in front of " - "
 * and the title. cut_to_characters then trims the result to the radio text's limit, counting UTF-8
 * characters rather than bytes.
 */
#include "track_text.h"

#include <vector>

#include "glib_owners.h"

namespace kesasession {

namespace {

// The strings of xesam:artist: a list of names, or (from some players) one name.
std::vector<std::string> artists_of(GVariant *metadata) {
    std::vector<std::string> artists;
    // A nullptr expected type accepts whatever type xesam:artist has, so the two shapes below can
    // be told apart.
    const kesa::VariantOwner value(g_variant_lookup_value(metadata, "xesam:artist", nullptr));
    if (!value) {
        return artists;
    }
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        // g_variant_get_strv returns a new array of pointers into the variant's own strings. Only
        // the array is freed, with g_free, while value keeps the strings alive.
        const std::unique_ptr<const gchar *, decltype(&g_free)> names(
            g_variant_get_strv(value.get(), &count), g_free);
        for (gsize i = 0; i < count; ++i) {
            // Empty names are dropped: ["", "A"] gives just "A", and a list of only empty names
            // counts as no artist.
            if (names.get()[i][0] != '\0') {
                artists.emplace_back(names.get()[i]);
            }
        }
    } else if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
        const gchar *name = g_variant_get_string(value.get(), nullptr);
        if (name[0] != '\0') {
            artists.emplace_back(name);
        }
    }
    return artists;
}

std::string joined(const std::vector<std::string> &parts, const char *separator) {
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

} // namespace

std::optional<std::string> song_text(GVariant *metadata) {
    if (metadata == nullptr || !g_variant_is_of_type(metadata, G_VARIANT_TYPE_VARDICT)) {
        return std::nullopt;
    }
    const gchar *title = nullptr;
    // "&s" borrows the title from the dictionary. A missing, non-string or empty title gives
    // nullopt.
    if (!g_variant_lookup(metadata, "xesam:title", "&s", &title) || title[0] == '\0') {
        return std::nullopt;
    }
    const std::vector<std::string> artists = artists_of(metadata);
    // For example, artists ["A", "B"] with title "T" give "A, B - T"; with no artist the result is
    // just "T".
    const std::string text =
        artists.empty() ? std::string(title) : joined(artists, ", ") + " - " + title;
    return cut_to_characters(text, kRadioTextCharacters);
}

std::string cut_to_characters(const std::string &text, std::size_t characters) {
    // g_utf8_strlen counts characters, so "é" is one character in two bytes. A text of at most
    // `characters` characters is returned whole.
    const glong length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
    if (length <= static_cast<glong>(characters)) {
        return text;
    }
    // The pointer lands on the start of the first character past the limit, so the copy ends on a
    // boundary. A 70-character text cut to 64 keeps its first 64 characters, whatever their byte
    // length.
    const gchar *end = g_utf8_offset_to_pointer(text.c_str(), static_cast<glong>(characters));
    return std::string(text.c_str(), end);
}

} // namespace kesasession
