// RDS texts in the RDS basic character table: UTF-8 turned into one byte for each character,
// what the table lacks and what is not UTF-8 sent as a space, and the texts of the V4L2 RDS
// controls cut and padded in whole characters.
#include <gtest/gtest.h>

#include <string>

#include "drivers/v4l2/control_text.h"
#include "rules/rds_characters.h"

namespace {

using namespace kesa;
using namespace std::string_literals;

// Builds strings of many repeated multi-byte letters, whose byte count and character count differ,
// to show that cutting and padding count characters.
std::string repeated(const std::string &part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// One conversion row: the UTF-8 input and the bytes expected, one per input character, so the
// expected size is also the character count.
struct ConversionCase {
    const char *name;
    std::string utf8;
    std::string bytes;
};

// Lets gtest name a failing row by its name instead of printing its raw, mostly non-ASCII bytes.
void PrintTo(const ConversionCase &row, std::ostream *out) {
    *out << row.name;
}

class RdsConversion : public ::testing::TestWithParam<ConversionCase> {};

// The count must match the output size, so every character counts as exactly one, including each
// byte of a broken sequence that turns into a space.
TEST_P(RdsConversion, GivesOneByteForEachCharacter) {
    const ConversionCase &c = GetParam();
    EXPECT_EQ(rds_bytes(c.utf8), c.bytes);
    EXPECT_EQ(rds_character_count(c.utf8), c.bytes.size());
}

// Each byte of a malformed sequence becomes its own space: the two bytes cut short by 'A' give two
// spaces before it, and the four-byte value beyond Unicode gives four. The row of letters the
// table lacks holds eight characters and gives eight spaces. The NUL row uses an s literal so that
// the byte after the NUL stays in the string.
const ConversionCase kConversionCases[] = {
    {"ascii", "Radio 1 [FM] {ok} @home #1 100% a+b=c?", "Radio 1 [FM] {ok} @home #1 100% a+b=c?"},
    {"dollar_and_currency_sign", "$5 ¤",
     "\xAB"
     "5 \x24"},
    {"german", "Grüße ÄÖÜ äöü",
     "Gr\x99\x8D"
     "e \xD1\xD7\xD9 \x91\x97\x99"},
    {"french_and_euro", "été à 5€", "\x82t\x82 \x81 5\xA9"},
    {"other_letters", "ñÑçÇøØåÅæÆœŒšŠžŽčČřŘğĞşŞıİőűńňěĳ",
     "\x9A\x8A\x9B\x8B\xF7\xE7\xF1\xE1\xF2\xE2\xF3\xE3\xDC\xCC\xDD\xCD\xDB\xCB\xDA\xCA\x9D\xA4"
     "\x9C\x8C\x9E\xB5\xA7\xB7\xB6\xA6\xA5\x9F"},
    {"symbols", "£©ª°±²³µ¼½¾¿÷§¡‰απ←↑→↓―‖¯",
     "\xAA\xA2\xA0\xBB\xB4\xB2\xB3\xB8\xBC\xBD\xBE\xB9\xBA\xBF\x8E\xA3\xA1\xA8\xAC\xAD\xAE\xAF"
     "\x5E\x60\x7E"},
    {"ascii_the_table_lacks", "a^b`c~d\x7F", "a b c d "},
    {"control_characters", "one\ntwo\tthree\r", "one two three "},
    {"letters_the_table_lacks", "Я 日本 🎵 ĥ", std::string(8, ' ')},
    {"lone_continuation_byte", "a\x80z", "a z"},
    {"sequence_cut_at_the_end", "ab\xC3", "ab "},
    {"sequence_cut_by_an_ascii_letter",
     "\xE2\x82"
     "A",
     "  A"},
    {"overlong_slash", "\xC0\xAF", "  "},
    {"surrogate", "\xED\xA0\x80", "   "},
    {"beyond_unicode", "\xF4\x90\x80\x80", "    "},
    {"bytes_never_in_utf8", "\xFE\xFF", "  "},
    {"nul", "a\0b"s, "a b"},
    {"empty", "", ""},
};

// Test names come from the rows' names, which must therefore stay unique and be made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RdsCharacters, RdsConversion, ::testing::ValuesIn(kConversionCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(RdsCharacters, TheTablesBytesAreTheStandardsOnes) {
    // Printable ASCII from space to '}' maps to itself except '$', which has its own byte, and '^'
    // and '`', which the table lacks; '~' lies past the loop, and the conversion rows show it as a
    // space.
    for (char32_t c = U' '; c <= U'}'; ++c) {
        if (c != U'$' && c != U'^' && c != U'`') {
            EXPECT_EQ(rds_byte(c), c) << "ASCII " << static_cast<char>(c);
        }
    }
    EXPECT_EQ(rds_byte(U'ä'), 0x91);
    EXPECT_EQ(rds_byte(U'ö'), 0x97);
    EXPECT_EQ(rds_byte(U'ü'), 0x99);
    EXPECT_EQ(rds_byte(U'Ä'), 0xD1);
    EXPECT_EQ(rds_byte(U'Ö'), 0xD7);
    EXPECT_EQ(rds_byte(U'Ü'), 0xD9);
    EXPECT_EQ(rds_byte(U'é'), 0x82);
    EXPECT_EQ(rds_byte(U'€'), 0xA9);
    EXPECT_EQ(rds_byte(U'$'), 0xAB);
    EXPECT_EQ(rds_byte(U'¤'), 0x24);
    EXPECT_EQ(rds_byte(U'ŧ'), 0xFE);
    EXPECT_EQ(rds_byte(U'^'), std::nullopt);
    EXPECT_EQ(rds_byte(U'\n'), std::nullopt);
    // Code point 0 and 0x110000, one past the last Unicode code point, have no byte, just like a
    // control character.
    EXPECT_EQ(rds_byte(0), std::nullopt);
    EXPECT_EQ(rds_byte(0x110000), std::nullopt);
}

// One fitting row: the UTF-8 text, the control's rule, the character cap passed in, and the bytes
// expected.
struct FittedCase {
    const char *name;
    std::string utf8;
    TextRule rule;
    std::size_t characters;
    std::string fitted;
};

void PrintTo(const FittedCase &row, std::ostream *out) {
    *out << row.name;
}

class RdsControlText : public ::testing::TestWithParam<FittedCase> {};

// Lengths count output bytes, one per character, so a cut never splits a UTF-8 sequence: seven 'a'
// and then the three-byte '€' fill the eight characters, and the 'b' is dropped.
TEST_P(RdsControlText, IsCutAndPaddedInWholeCharacters) {
    const FittedCase &c = GetParam();
    EXPECT_EQ(fitted_rds_text(c.utf8, c.rule, c.characters), c.fitted);
}

// The cases bear out the second value as the cap, since seventy letters are cut to 64 for radio
// text, and the third as the step that padding reaches, since the six characters of "Tschüß" are
// padded to 32.
constexpr TextRule kStationNameRule{0, 96, 8}; /* several names of 8, shown in turn */
constexpr TextRule kRadioTextRule{0, 64, 32};
// npos sets no cap of the caller's, which leaves the rule alone to limit the length.
constexpr std::size_t kAll = std::string::npos;

const FittedCase kFittedCases[] = {
    {"station_name_of_8_with_two_byte_letters", "Grüßeabc", kStationNameRule, 8,
     "Gr\x99\x8D"
     "eabc"},
    {"station_name_cut_at_8_characters_not_bytes", "Grüßeabcdef", kStationNameRule, 8,
     "Gr\x99\x8D"
     "eabc"},
    {"station_name_padded_in_characters", "Grüß", kStationNameRule, 8, "Gr\x99\x8D    "},
    {"station_name_of_8_two_byte_letters", repeated("ü", 8), kStationNameRule, 8,
     repeated("\x99", 8)},
    {"station_name_of_9_two_byte_letters", repeated("ü", 9), kStationNameRule, 8,
     repeated("\x99", 8)},
    {"station_name_on_a_control_of_exactly_8", "Kavri", TextRule{0, 8, 8}, 8, "Kavri   "},
    {"radio_text_of_64_two_byte_letters", repeated("ä", 64), kRadioTextRule, kAll,
     repeated("\x91", 64)},
    {"radio_text_of_64_ending_in_a_two_byte_letter", std::string(63, 'a') + "ü", kRadioTextRule,
     kAll, std::string(63, 'a') + "\x99"},
    {"radio_text_padded_to_the_step", "Tschüß", kRadioTextRule, kAll,
     "Tsch\x99\x8D" + std::string(26, ' ')},
    {"radio_text_cut_at_the_controls_maximum", repeated("ö", 70), kRadioTextRule, kAll,
     repeated("\x97", 64)},
    {"three_byte_letter_at_the_cut", std::string(7, 'a') + "€b", kStationNameRule, 8,
     std::string(7, 'a') + "\xA9"},
};

INSTANTIATE_TEST_SUITE_P(RdsCharacters, RdsControlText, ::testing::ValuesIn(kFittedCases),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
