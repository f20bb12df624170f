/*
 * Checks the readers of small files the daemon consults at start: the locale file, the session bus
 * address file and one-digit status files. Each is tested against real files in a fresh temporary
 * folder per test. FileFixture makes and removes that folder and writes the contents, and the
 * parameterised suites combine it with WithParamInterface to run tables of file contents through
 * each reader. The second digit reader is also checked against links, FIFOs, devices and folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "monitors/digit_file.h"
#include "root/startup_files.h"

namespace {

using namespace kesa;

class FileFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X with a unique name and creates the folder, so each test gets
        // its own empty folder.
        char pattern[] = "/tmp/kesa-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // Removes the folder and everything in it through the shell, with the path in single quotes.
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string write(const std::string &name, const std::string &content) {
        std::string path = folder_ + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // This file is never created, so readers see a path that does not exist.
    std::string missing() const { return folder_ + "/missing"; }

    std::string folder_;
};

using LocaleFile = FileFixture;

struct LocaleCase {
    const char *content;
    const char *locale;
};

void PrintTo(const LocaleCase &c, std::ostream *out) {
    *out << '"' << c.content << '"';
}

class LocaleLines : public FileFixture, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleLines, FirstLineWithTheKeySelectsTheLocale) {
    EXPECT_EQ(locale_from_file(write("locale", GetParam().content).c_str()), GetParam().locale);
}

// The first line holding "LANG=" anywhere wins, even after "export ". "LANGUAGE=" does not hold
// that key, and when no line matches or the file is empty the result is en_GB.
INSTANTIATE_TEST_SUITE_P(
    Contents, LocaleLines,
    ::testing::Values(LocaleCase{"LANG=fi_FI\n", "fi_FI"},
                      LocaleCase{"# locale\nLANG=fi_FI", "fi_FI"}, /* last line without a newline */
                      LocaleCase{"export LANG=de_DE\nLANG=fi_FI\n", "de_DE"}, /* key anywhere */
                      LocaleCase{"LC_ALL=C\nLANGUAGE=x\n", "en_GB"}, /* no line holds "LANG=" */
                      LocaleCase{"", "en_GB"}));

TEST_F(LocaleFile, MissingFileGivesTheDefault) {
    EXPECT_EQ(locale_from_file(missing().c_str()), "en_GB");
}

TEST_F(LocaleFile, LongLinesAreReadInPiecesOf99Characters) {
    // Ninety-five 'x' plus "LANG" fill the first 99-character piece, and "=fi_FI" starts the next,
    // so the default comes back. Ninety-nine 'y' fill the first piece exactly, which leaves the
    // key whole at the start of the second piece.
    std::string padding(95, 'x');
    /* The key straddles the end of the first piece: neither piece holds it whole. */
    EXPECT_EQ(locale_from_file(write("locale", padding + "LANG=fi_FI\n").c_str()), "en_GB");
    /* The key in the second piece of a long line is found there. */
    std::string first_piece(99, 'y');
    EXPECT_EQ(locale_from_file(write("locale", first_piece + "LANG=sv_SE\n").c_str()), "sv_SE");
}

using SessionBusFile = FileFixture;

struct SessionCase {
    const char *content;
    std::optional<std::string> address;
};

void PrintTo(const SessionCase &c, std::ostream *out) {
    *out << '"' << c.content << '"';
}

class SessionBusLines : public FileFixture, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionBusLines, AddressWithoutQuotesOrNewline) {
    EXPECT_EQ(session_bus_address_from_file(write("session", GetParam().content).c_str()),
              GetParam().address);
}

// The value must be in single quotes, and the quotes are dropped; an unquoted value yields no
// address. The key may follow "export " or come after other lines.
INSTANTIATE_TEST_SUITE_P(
    Contents, SessionBusLines,
    ::testing::Values(
        SessionCase{"DBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/x'\n", "unix:path=/tmp/x"},
        SessionCase{"export DBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/y'", "unix:path=/tmp/y"},
        SessionCase{"DBUS_SESSION_BUS_PID=12\nDBUS_SESSION_BUS_ADDRESS='unix:abstract=z'\n",
                    "unix:abstract=z"},
        SessionCase{"DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/unquoted\n", std::nullopt},
        SessionCase{"", std::nullopt}));

TEST_F(SessionBusFile, MissingFileGivesNoAddress) {
    EXPECT_EQ(session_bus_address_from_file(missing().c_str()), std::nullopt);
}

using DigitFile = FileFixture;

struct DigitCase {
    std::string content;
    int value;
};

void PrintTo(const DigitCase &c, std::ostream *out) {
    *out << '"' << c.content << '"';
}

class DigitFiles : public FileFixture, public ::testing::WithParamInterface<DigitCase> {};

// Both readers return the first byte minus '0' without checking it: "A" gives 17 and a leading
// space gives a negative value. An empty file gives -1, just as a missing one does.
TEST_P(DigitFiles, FirstByteAsDistanceFromZero) {
    std::string path = write("digit", GetParam().content);
    EXPECT_EQ(read_digit_file(path.c_str()), GetParam().value);
    EXPECT_EQ(read_untrusted_digit_file(path.c_str()), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Contents, DigitFiles,
                         ::testing::Values(DigitCase{"1\n", 1}, DigitCase{"0", 0},
                                           DigitCase{"7abc", 7}, DigitCase{"A", 17},
                                           DigitCase{" 1", ' ' - '0'}, DigitCase{"\n", '\n' - '0'},
                                           DigitCase{"", -1}));

TEST_F(DigitFile, MissingFileReadsMinusOne) {
    EXPECT_EQ(read_digit_file(missing().c_str()), -1);
    EXPECT_EQ(read_untrusted_digit_file(missing().c_str()), -1);
}

// The second reader returns -1 for a link, even one to a readable file, for a FIFO with no writer,
// for a character device and for a folder.
TEST_F(DigitFile, UntrustedFilesNeitherFollowLinksNorBlockOnSpecialFiles) {
    std::string target = write("target", "1");
    std::string link = folder_ + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(read_untrusted_digit_file(link.c_str()), -1);

    std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    /* A FIFO without a writer would block a plain read-only open forever. */
    EXPECT_EQ(read_untrusted_digit_file(fifo.c_str()), -1);
    // /dev/zero would give a zero byte at once, which is not '0' plus -1, so the -1 here shows
    // that this kind of file is refused before it is read.
    EXPECT_EQ(read_untrusted_digit_file("/dev/zero"), -1);
    EXPECT_EQ(read_untrusted_digit_file(folder_.c_str()), -1);
}

} // namespace
