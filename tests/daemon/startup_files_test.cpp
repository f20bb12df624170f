#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "digit_file.h"
#include "startup_files.h"

namespace {

class FileFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kesa-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string write(const std::string &name, const std::string &content) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string missing() const { return folder_ + "/missing"; }

    std::string folder_;
};

using LocaleFile = FileFixture;

TEST_F(LocaleFile, FirstLineWithTheKeySelectsTheLocale) {
    struct Case {
        const char *content;
        const char *locale;
    };
    const Case cases[] = {
        {"LANG=fi_FI\n", "fi_FI"},
        {"# locale\nLANG=fi_FI", "fi_FI"},            /* last line without a newline */
        {"export LANG=de_DE\nLANG=fi_FI\n", "de_DE"}, /* key anywhere in the line */
        {"LC_ALL=C\nLANGUAGE=x\n", "en_GB"},          /* no line holds "LANG=" */
        {"", "en_GB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(locale_from_file(write("locale", c.content).c_str()), c.locale) << c.content;
    }
    EXPECT_EQ(locale_from_file(missing().c_str()), "en_GB");
}

TEST_F(LocaleFile, LongLinesAreReadInPiecesOf99Characters) {
    std::string padding(95, 'x');
    /* The key straddles the end of the first piece: neither piece holds it whole. */
    EXPECT_EQ(locale_from_file(write("locale", padding + "LANG=fi_FI\n").c_str()), "en_GB");
    /* The key in the second piece of a long line is found there. */
    std::string first_piece(99, 'y');
    EXPECT_EQ(locale_from_file(write("locale", first_piece + "LANG=sv_SE\n").c_str()), "sv_SE");
}

using SessionBusFile = FileFixture;

TEST_F(SessionBusFile, AddressWithoutQuotesOrNewline) {
    struct Case {
        const char *content;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"DBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/x'\n", "unix:path=/tmp/x"},
        {"export DBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/y'", "unix:path=/tmp/y"},
        {"DBUS_SESSION_BUS_PID=12\nDBUS_SESSION_BUS_ADDRESS='unix:abstract=z'\n",
         "unix:abstract=z"},
        {"DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/unquoted\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(session_bus_address_from_file(write("session", c.content).c_str()), c.address)
            << c.content;
    }
    EXPECT_EQ(session_bus_address_from_file(missing().c_str()), std::nullopt);
}

using DigitFile = FileFixture;

TEST_F(DigitFile, FirstByteAsDistanceFromZero) {
    struct Case {
        std::string content;
        int value;
    };
    const Case cases[] = {
        {"1\n", 1},        {"0", 0},           {"7abc", 7}, {"A", 17},
        {" 1", ' ' - '0'}, {"\n", '\n' - '0'}, {"", -1},
    };
    for (const Case &c : cases) {
        std::string path = write("digit", c.content);
        EXPECT_EQ(read_digit_file(path.c_str()), c.value) << '"' << c.content << '"';
        EXPECT_EQ(read_untrusted_digit_file(path.c_str()), c.value) << '"' << c.content << '"';
    }
    EXPECT_EQ(read_digit_file(missing().c_str()), -1);
    EXPECT_EQ(read_untrusted_digit_file(missing().c_str()), -1);
}

TEST_F(DigitFile, UntrustedFilesNeitherFollowLinksNorBlockOnSpecialFiles) {
    std::string target = write("target", "1");
    std::string link = folder_ + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(read_untrusted_digit_file(link.c_str()), -1);

    std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    /* A FIFO without a writer would block a plain read-only open forever. */
    EXPECT_EQ(read_untrusted_digit_file(fifo.c_str()), -1);
    EXPECT_EQ(read_untrusted_digit_file("/dev/zero"), -1);
    EXPECT_EQ(read_untrusted_digit_file(folder_.c_str()), -1);
}

} // namespace
