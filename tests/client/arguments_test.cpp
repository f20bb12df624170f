// What kesactl accepts on its command line, and the one line it says when it refuses.
#include <gtest/gtest.h>

#include "command_line.h"
#include "frequency_text.h"

namespace {

using kesactl::Command;
using kesactl::Invocation;
using kesactl::parse_command_line;
using kesactl::UsageError;

// A text and the kHz parse_frequency should give, or nullopt where it must refuse it.
struct FrequencyCase {
    const char *text;
    std::optional<std::uint32_t> khz;
};

void PrintTo(const FrequencyCase &row, std::ostream *out) {
    *out << '"' << row.text << '"';
}

// PrintTo shows the text in quotes, so an empty or space-padded text stays visible in failure
// output.
class KesactlFrequency : public ::testing::TestWithParam<FrequencyCase> {};

// Compares the optional as a whole, so a refusal must be nullopt, not 0.
TEST_P(KesactlFrequency, IsMhzWithAPointOrWholeKhz) {
    EXPECT_EQ(kesaclient::parse_frequency(GetParam().text), GetParam().khz);
}

// Accepted: MHz with a point and at most three significant decimals, trailing zeros allowed
// ("99.5000" is 99500), or whole kHz, up to 4294967295 either way; refused: any sign, exponent,
// space, comma, hex, bare or doubled point, or a fourth significant decimal such as "107.9001".
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlFrequency,
    ::testing::Values(
        FrequencyCase{"107.9", 107900}, FrequencyCase{"107900", 107900},
        FrequencyCase{"88.1", 88100}, FrequencyCase{"100.0", 100000},
        FrequencyCase{"100.05", 100050}, FrequencyCase{"107.950", 107950},
        FrequencyCase{"99.5000", 99500}, FrequencyCase{"0", 0},
        FrequencyCase{"4294967295", 4294967295u}, FrequencyCase{"4294967.295", 4294967295u},
        /* refused */
        FrequencyCase{"", std::nullopt}, FrequencyCase{"abc", std::nullopt},
        FrequencyCase{"-1", std::nullopt}, FrequencyCase{"+100.0", std::nullopt},
        FrequencyCase{"1e9", std::nullopt}, FrequencyCase{"1e5", std::nullopt},
        FrequencyCase{" 100.0", std::nullopt}, FrequencyCase{"100.0 ", std::nullopt},
        FrequencyCase{"100.", std::nullopt}, FrequencyCase{".5", std::nullopt},
        FrequencyCase{"100,0", std::nullopt}, FrequencyCase{"1.2.3", std::nullopt},
        FrequencyCase{"107.9001", std::nullopt}, FrequencyCase{"4294967296", std::nullopt},
        FrequencyCase{"4294967.296", std::nullopt},
        FrequencyCase{"99999999999999999999", std::nullopt}, FrequencyCase{"0x10", std::nullopt}));

// kHz is shown as MHz with at least one decimal and trailing zeros dropped: 107950 gives "107.95",
// 100000 keeps "100.0", and 50 gives "0.05".
TEST(KesactlFrequency, ShowsMhzWithTheDecimalsThatMatter) {
    EXPECT_EQ(kesaclient::format_mhz(107900), "107.9");
    EXPECT_EQ(kesaclient::format_mhz(100000), "100.0");
    EXPECT_EQ(kesaclient::format_mhz(107950), "107.95");
    EXPECT_EQ(kesaclient::format_mhz(88125), "88.125");
    EXPECT_EQ(kesaclient::format_mhz(100), "0.1");
    EXPECT_EQ(kesaclient::format_mhz(50), "0.05");
    EXPECT_EQ(kesaclient::format_mhz(0), "0.0");
}

// Each word is quoted after a space, so an empty word still shows, as a pair of quotes.
void print_words(const std::vector<std::string> &words, std::ostream *out) {
    for (const std::string &word : words) {
        *out << " \"" << word << '"';
    }
}

// The words after the program name and every Invocation field they should give; khz is 0 and
// address nullopt where not given.
struct LineCase {
    std::vector<std::string> words;
    Command command;
    std::string text;
    std::uint32_t khz;
    std::optional<std::string> address;
    bool json;
};

void PrintTo(const LineCase &row, std::ostream *out) {
    *out << "kesactl";
    print_words(row.words, out);
}

class KesactlAccepts : public ::testing::TestWithParam<LineCase> {};

TEST_P(KesactlAccepts, NamesTheCommandAndItsArgument) {
    const LineCase &row = GetParam();
    auto parsed = parse_command_line(row.words);
    // On a refusal the failure shows its usage message.
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << std::get<UsageError>(parsed).message;
    const Invocation &invocation = std::get<Invocation>(parsed);
    EXPECT_EQ(invocation.command, row.command);
    EXPECT_EQ(invocation.text, row.text);
    EXPECT_EQ(invocation.frequency_khz, row.khz);
    EXPECT_EQ(invocation.address, row.address);
    EXPECT_EQ(invocation.json, row.json);
}

// No words means status; --json alone implies status; --address takes its value as the next word
// or after =; the word after text or ps is its argument even when it starts with a dash, and after
// -- too; -h after a command gives help.
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlAccepts,
    ::testing::Values(
        LineCase{{}, Command::status, "", 0, std::nullopt, false},
        LineCase{{"status", "--json"}, Command::status, "", 0, std::nullopt, true},
        LineCase{{"--json"}, Command::status, "", 0, std::nullopt, true},
        LineCase{{"--system", "on"}, Command::on, "", 0, std::nullopt, false},
        LineCase{{"off", "--address", "unix:path=/b"}, Command::off, "", 0, "unix:path=/b", false},
        LineCase{{"--address=unix:path=/b", "freq", "107.9"},
                 Command::freq,
                 "",
                 107900,
                 "unix:path=/b",
                 false},
        LineCase{{"freq", "88100"}, Command::freq, "", 88100, std::nullopt, false},
        LineCase{{"ps", "KesaFM"}, Command::ps, "KesaFM", 0, std::nullopt, false},
        LineCase{{"ps", ""}, Command::ps, "", 0, std::nullopt, false},
        LineCase{{"text", "-x"}, Command::text, "-x", 0, std::nullopt, false},
        LineCase{
            {"text", "--", "--- news ---"}, Command::text, "--- news ---", 0, std::nullopt, false},
        LineCase{{"monitor"}, Command::monitor, "", 0, std::nullopt, false},
        LineCase{{"on", "-h"}, Command::help, "", 0, std::nullopt, false},
        LineCase{{"help"}, Command::help, "", 0, std::nullopt, false}));

// Words that must be refused and the exact one-line message.
struct RefusedCase {
    std::vector<std::string> words;
    std::string message;
};

void PrintTo(const RefusedCase &row, std::ostream *out) {
    *out << "kesactl";
    print_words(row.words, out);
}

class KesactlRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Compares the whole message, so any wording change must update these rows.
TEST_P(KesactlRefuses, SaysWhyInOneLine) {
    auto parsed = parse_command_line(GetParam().words);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

// The shared tail of every frequency refusal, naming both accepted forms.
const std::string kForms = "give MHz with a decimal point (107.9) or kHz (107900)";

// An empty freq argument is refused like any other text, unlike an empty ps name; an unknown word
// or option points to --help; --system and --address exclude each other, and --json goes only with
// status.
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlRefuses,
    ::testing::Values(
        RefusedCase{{"freq", "abc"}, "\"abc\" is not a frequency: " + kForms},
        RefusedCase{{"freq", "-1"}, "\"-1\" is not a frequency: " + kForms},
        RefusedCase{{"freq", "1e9"}, "\"1e9\" is not a frequency: " + kForms},
        RefusedCase{{"freq", ""}, "\"\" is not a frequency: " + kForms},
        RefusedCase{{"freq"}, "freq needs a frequency: " + kForms},
        RefusedCase{{"ps"}, "ps needs an RDS station name"},
        RefusedCase{{"freq", "100.0", "101.0"}, "freq takes one argument, not \"101.0\""},
        RefusedCase{{"on", "now"}, "on takes no argument, not \"now\""},
        RefusedCase{{"tune", "100.0"}, "unknown command \"tune\" (see kesactl --help)"},
        RefusedCase{{"--verbose"}, "unknown option --verbose (see kesactl --help)"},
        RefusedCase{{"status", "--address"}, "--address needs a bus address"},
        RefusedCase{{"--address="}, "--address needs a bus address"},
        RefusedCase{{"--system", "--address", "unix:path=/b"},
                    "choose either --system or --address"},
        RefusedCase{{"on", "--json"}, "--json goes with status only"}));

} // namespace
