#include "rules/rds_characters.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace kesa {

namespace {

/* The basic character table, by byte: the code point of each byte's glyph, 0 for a byte that
 * is no character (the control codes, 0x7F and 0xFF). It is ASCII from 0x20 to 0x7D except
 * for the currency sign at 0x24, the long dash at 0x5E and the double bar at 0x60; the dollar
 * sign is at 0xAB. Each row holds the sixteen bytes from its first. */
// clang-format off
constexpr std::array<char32_t, 256> kTable = {
    /* 0x00 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x10 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x20 */ U' ', U'!', U'"', U'#', U'¤', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    /* 0x30 */ U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    /* 0x40 */ U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    /* 0x50 */ U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'―', U'_',
    /* 0x60 */ U'‖', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    /* 0x70 */ U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'¯', 0,
    /* 0x80 */ U'á', U'à', U'é', U'è', U'í', U'ì', U'ó', U'ò', U'ú', U'ù', U'Ñ', U'Ç', U'Ş', U'ß', U'¡', U'Ĳ',
    /* 0x90 */ U'â', U'ä', U'ê', U'ë', U'î', U'ï', U'ô', U'ö', U'û', U'ü', U'ñ', U'ç', U'ş', U'ğ', U'ı', U'ĳ',
    /* 0xA0 */ U'ª', U'α', U'©', U'‰', U'Ğ', U'ě', U'ň', U'ő', U'π', U'€', U'£', U'$', U'←', U'↑', U'→', U'↓',
    /* 0xB0 */ U'º', U'¹', U'²', U'³', U'±', U'İ', U'ń', U'ű', U'µ', U'¿', U'÷', U'°', U'¼', U'½', U'¾', U'§',
    /* 0xC0 */ U'Á', U'À', U'É', U'È', U'Í', U'Ì', U'Ó', U'Ò', U'Ú', U'Ù', U'Ř', U'Č', U'Š', U'Ž', U'Đ', U'Ŀ',
    /* 0xD0 */ U'Â', U'Ä', U'Ê', U'Ë', U'Î', U'Ï', U'Ô', U'Ö', U'Û', U'Ü', U'ř', U'č', U'š', U'ž', U'đ', U'ŀ',
    /* 0xE0 */ U'Ã', U'Å', U'Æ', U'Œ', U'ŷ', U'Ý', U'Õ', U'Ø', U'Þ', U'Ŋ', U'Ŕ', U'Ć', U'Ś', U'Ź', U'Ŧ', U'ð',
    /* 0xF0 */ U'ã', U'å', U'æ', U'œ', U'ŵ', U'ý', U'õ', U'ø', U'þ', U'ŋ', U'ŕ', U'ć', U'ś', U'ź', U'ŧ', 0,
};
// clang-format on

constexpr std::size_t kGlyphCount = static_cast<std::size_t>(
    std::count_if(kTable.begin(), kTable.end(), [](char32_t c) { return c != 0; }));

struct Glyph {
    char32_t code_point;
    uint8_t byte;
};

constexpr bool by_code_point(const Glyph &a, const Glyph &b) {
    return a.code_point < b.code_point;
}

/* The same table by code point, for the conversion's look-ups. */
constexpr std::array<Glyph, kGlyphCount> kByCodePoint = [] {
    std::array<Glyph, kGlyphCount> glyphs{};
    std::size_t count = 0;
    for (std::size_t byte = 0; byte < kTable.size(); ++byte) {
        if (kTable[byte] != 0) {
            glyphs[count++] = Glyph{kTable[byte], static_cast<uint8_t>(byte)};
        }
    }
    std::sort(glyphs.begin(), glyphs.end(), by_code_point);
    return glyphs;
}();

static_assert(std::adjacent_find(kByCodePoint.begin(), kByCodePoint.end(),
                                 [](const Glyph &a, const Glyph &b) {
                                     return a.code_point == b.code_point;
                                 }) == kByCodePoint.end(),
              "each glyph has one byte");

constexpr uint8_t kSpace = 0x20;

/* Walks a UTF-8 text character by character: each well-formed sequence gives its code point,
 * each byte outside one gives nothing. Nothing is read beyond the text. */
template <typename Visit> void each_character(std::string_view utf8, Visit visit) {
    const char *at = utf8.data();
    const char *end = at + utf8.size();
    while (at < end) {
        gunichar c = g_utf8_get_char_validated(at, static_cast<gssize>(end - at));
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            visit(std::optional<char32_t>());
            ++at;
        } else {
            visit(std::optional<char32_t>(static_cast<char32_t>(c)));
            at = g_utf8_next_char(at);
        }
    }
}

} // namespace

std::optional<uint8_t> rds_byte(char32_t code_point) {
    const Glyph *found = std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(),
                                          Glyph{code_point, 0}, by_code_point);
    if (found == kByCodePoint.end() || found->code_point != code_point) {
        return std::nullopt;
    }
    return found->byte;
}

std::size_t rds_character_count(std::string_view utf8) {
    std::size_t count = 0;
    each_character(utf8, [&](std::optional<char32_t>) { ++count; });
    return count;
}

std::string rds_bytes(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    each_character(utf8, [&](std::optional<char32_t> c) {
        std::optional<uint8_t> byte = c ? rds_byte(*c) : std::nullopt;
        bytes.push_back(static_cast<char>(byte.value_or(kSpace)));
    });
    return bytes;
}

} // namespace kesa
