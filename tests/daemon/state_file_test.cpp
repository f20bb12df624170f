// The state file of the mainline profile on a real file system: what a store writes, a later
// store reads; changes are written out on the schedule (short window here); a file is only
// ever replaced whole; missing, damaged and unwritable files cost one line and nothing else;
// the RDS texts, once set, are kept whatever characters they hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "base/temp_dir.h"
#include "base/unique_fd.h"
#include "base/wait_until.h"
#include "drivers/mainline/state_file.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The store's write-out window, kept short so the burst test ends quickly; that test measures
// elapsed time against it.
constexpr std::chrono::milliseconds kWindow = 100ms;

// Reads the file as raw bytes. A missing file gives an empty string, so a poll for some text just
// keeps waiting.
std::string read_text(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The lines a block of code printed on standard error.
std::string printed_by(const std::function<void()> &action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

size_t line_count(const std::string &text) {
    // Counts newlines, so a message that lacks its final newline counts as zero lines and fails
    // the one-line checks.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each test gets a fresh temporary folder in which the kesad state folder does not exist yet. The
// store is optional so that a test decides when it is built, which reads the file, and when it is
// destroyed, which writes out any pending change.
class StateFileTest : public ::testing::Test {
  protected:
    fs::path folder() const { return temp_.path() / "kesad"; }
    fs::path state() const { return folder() / "state"; }

    void make_folder() { fs::create_directory(folder()); }
    void write_state(const std::string &text) {
        make_folder();
        std::ofstream(state(), std::ios::binary) << text;
    }

    // Opens the store on the folder; what it printed while reading the file.
    std::string open_store() {
        // The file is read while the StateFile is built, so its messages are caught and returned
        // here.
        return printed_by([&] { store.emplace(kesa::StateFolder(folder().string()), kWindow); });
    }
    std::string close_store() {
        return printed_by([&] { store.reset(); });
    }
    bool state_holds(const std::string &text, std::chrono::milliseconds deadline = 2s) {
        // Polls until the text shows up or the deadline passes; tests that need a write-out to
        // happen first wait with this instead of reading once.
        return sim::wait_until([&] { return read_text(state()).find(text) != std::string::npos; },
                               deadline);
    }

    sim::TempDir temp_;
    // Declared after temp_, so it is destroyed first, and any last write-out happens while the
    // folder still exists.
    std::optional<kesa::StateFile> store;
};

TEST_F(StateFileTest, WhatOneStoreWritesTheNextReadsBack) {
    std::string printed = open_store();
    // With neither the folder nor the file present, the store prints exactly this one line and
    // starts from 0 and with no texts.
    EXPECT_EQ(
        printed,
        "No state file " + state().string() +
            ": the frequency, the on/off choice and the RDS texts start from their defaults\n");
    EXPECT_EQ(store->read_frequency(), 0u);
    EXPECT_EQ(store->read_rds_texts().station_name, std::nullopt);
    EXPECT_EQ(store->read_rds_texts().radio_text, std::nullopt);

    store->store_frequency(95000);
    store->store_enabled(true);
    /* A pending change is written out when the store goes, without a turn of the main loop. */
    EXPECT_EQ(close_store(), "");
    std::string text = read_text(state());
    EXPECT_NE(text.find("frequency=95000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("enabled=true\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("rds_"), std::string::npos) << "texts never set are not stored: " << text;

    // The second store reads what the first one wrote without printing anything.
    EXPECT_EQ(open_store(), "") << "a sound file is read without a word";
    EXPECT_EQ(store->read_frequency(), 95000u);
    store->store_frequency(107900);
    close_store();
    text = read_text(state());
    // Only the frequency changed, yet the rewritten file still holds the on/off choice, so this
    // write-out stored the unchanged value as well.
    EXPECT_NE(text.find("enabled=true\n"), std::string::npos) << "the on/off choice is kept";

    // The new file is a regular file owned by the effective user and not writable by group or
    // others, and the temporary state.new is gone.
    struct stat status {};
    ASSERT_EQ(stat(state().c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & (S_IWGRP | S_IWOTH), 0u);
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_FALSE(fs::exists(folder() / "state.new"));
}

TEST_F(StateFileTest, ALoneChangeIsWrittenRightAwayABurstOnceAtTheWindowsEnd) {
    make_folder();
    open_store();
    // The time is taken before the change, so the later elapsed-time checks are measured from it.
    auto change = std::chrono::steady_clock::now();
    store->store_frequency(90000);
    // The write-out runs from the main loop, so right after the call the file does not exist yet.
    EXPECT_FALSE(fs::exists(state())) << "not within the call that made the change";
    ASSERT_TRUE(state_holds("frequency=90000"));
    EXPECT_LT(std::chrono::steady_clock::now() - change, kWindow) << "before the window's end";

    // Each pass runs one non-blocking iteration of the default main context, which is enough for a
    // source that is due to run. The file still holding 90000 afterwards shows that the burst is
    // held back.
    for (unsigned khz : {91000u, 92000u, 93000u}) {
        store->store_frequency(khz);
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_NE(read_text(state()).find("frequency=90000"), std::string::npos)
        << "the burst waits for the window's end";
    ASSERT_TRUE(state_holds("frequency=93000"));
    /* The window opened with the first write-out, after the first change. */
    EXPECT_GE(std::chrono::steady_clock::now() - change, kWindow);
    // Nothing remains pending once the burst's last value is on disk.
    EXPECT_FALSE(store->write_out_pending());
}

TEST_F(StateFileTest, TheFileIsReplacedWholeNeverRewrittenInPlace) {
    write_state("[transmitter]\nfrequency=88100\nenabled=false\n");
    open_store();
    /* A reader that opened the file before the change keeps reading the whole old file; one
     * that opens it afterwards reads the whole new one. A file rewritten in place would show
     * the first reader a mix or nothing. */
    kesa::UniqueFd reader(open(state().c_str(), O_RDONLY));
    ASSERT_TRUE(reader.valid());
    struct stat before {};
    // The inode before the change. A file replaced by a rename gets a new inode, and the check
    // below relies on that.
    ASSERT_EQ(fstat(reader.get(), &before), 0);

    store->store_frequency(107900);
    ASSERT_TRUE(state_holds("frequency=107900"));
    char old_text[128] = {};
    // pread at offset 0 on the descriptor opened earlier still reads the old bytes, which holds
    // only if the old file was left untouched.
    ASSERT_GT(pread(reader.get(), old_text, sizeof old_text - 1, 0), 0);
    EXPECT_STREQ(old_text, "[transmitter]\nfrequency=88100\nenabled=false\n");
    struct stat after {};
    ASSERT_EQ(stat(state().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(folder() / "state.new"));
}

// A link named state.new that points outside the folder is already present when the store first
// writes.
TEST_F(StateFileTest, ALinkPlantedAsTheNewFileIsNotWrittenThrough) {
    make_folder();
    fs::path victim = temp_.path() / "victim";
    std::ofstream(victim) << "untouched";
    fs::create_symlink(victim, folder() / "state.new");
    open_store();
    store->store_frequency(95000);
    ASSERT_TRUE(state_holds("frequency=95000"));
    // The link's target keeps its content and state ends up as a file rather than the link, so the
    // new file is made without following whatever lies at its name.
    EXPECT_EQ(read_text(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(state()));
}

// Opening without the folder prints one line; the first write-out then creates the folder and the
// file.
TEST_F(StateFileTest, AMissingFolderIsMadeAtTheFirstWriteOut) {
    std::string printed = open_store();
    EXPECT_EQ(line_count(printed), 1u) << printed;
    EXPECT_EQ(store->read_frequency(), 0u);
    store->store_frequency(95000);
    ASSERT_TRUE(state_holds("frequency=95000"));
    EXPECT_TRUE(fs::is_directory(folder()));
}

// One damage row: how to spoil the file, and a piece of text the report must hold. The empty piece
// in the all-zero row matches any report.
struct DamagedCase {
    const char *name;
    std::function<void(const fs::path &state)> damage;
    const char *reason; // part of the line that reports it
};

void PrintTo(const DamagedCase &row, std::ostream *out) {
    *out << row.name;
}

class DamagedStateFile : public StateFileTest, public ::testing::WithParamInterface<DamagedCase> {};

// The report is one line that starts with the path and "is damaged (", names the reason and says
// the file was renamed to state.damaged. The values fall back to their defaults.
TEST_P(DamagedStateFile, GivesTheDefaultsWithOneLineAndIsKeptAside) {
    make_folder();
    GetParam().damage(state());
    std::string printed = open_store();
    EXPECT_EQ(line_count(printed), 1u) << printed;
    EXPECT_EQ(printed.rfind("State file " + state().string() + " is damaged (", 0), 0u) << printed;
    EXPECT_NE(printed.find(GetParam().reason), std::string::npos) << printed;
    EXPECT_NE(printed.find("the file is kept as state.damaged"), std::string::npos) << printed;
    EXPECT_EQ(store->read_frequency(), 0u);
    EXPECT_EQ(store->read_rds_texts().station_name, std::nullopt);
    EXPECT_EQ(store->read_rds_texts().radio_text, std::nullopt);
    // symlink_status looks at the kept name itself and not at what a link points to, so the kept
    // link of the link row is found as well.
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder() / "state.damaged")));

    store->store_frequency(95000);
    ASSERT_TRUE(state_holds("frequency=95000")) << "a sound file takes its place";
    // After the next write-out, state is a regular file again and not the kept link or folder.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(state())));
}

void write_to(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// 4294967296 is one past the largest 32-bit value, so it fails just like the negative one. The
// link row points state at a file outside the folder, and the store takes no values from it.
const DamagedCase kDamagedCases[] = {
    {"not_a_key_file", [](const fs::path &p) { write_to(p, "frequency 95000\n"); }, "95000"},
    {"cut_short", [](const fs::path &p) { write_to(p, "[transmitter]\nfrequency=95000\n"); },
     "enabled"},
    {"no_group", [](const fs::path &p) { write_to(p, "# nothing\n"); }, "transmitter"},
    {"negative_frequency",
     [](const fs::path &p) { write_to(p, "[transmitter]\nfrequency=-1\nenabled=false\n"); },
     "not a whole number of kHz"},
    {"frequency_beyond_32_bits",
     [](const fs::path &p) { write_to(p, "[transmitter]\nfrequency=4294967296\nenabled=false\n"); },
     "not a whole number of kHz"},
    {"on_off_not_a_truth_value",
     [](const fs::path &p) { write_to(p, "[transmitter]\nfrequency=95000\nenabled=maybe\n"); },
     "enabled"},
    {"text_with_a_broken_escape",
     [](const fs::path &p) {
         write_to(p, "[transmitter]\nfrequency=95000\nenabled=false\nrds_text=news\\q\n");
     },
     "rds_text"},
    {"text_not_utf8",
     [](const fs::path &p) {
         write_to(p, "[transmitter]\nfrequency=95000\nenabled=false\nrds_station_name=\xff\xfe\n");
     },
     "not UTF-8"},
    {"zeros_of_a_lost_write", [](const fs::path &p) { write_to(p, std::string(64, '\0')); }, ""},
    {"a_folder", [](const fs::path &p) { fs::create_directory(p); }, "not a regular file"},
    {"a_link", [](const fs::path &p) { fs::create_symlink("/etc/hostname", p); }, "links"},
};

INSTANTIATE_TEST_SUITE_P(StateFile, DamagedStateFile, ::testing::ValuesIn(kDamagedCases),
                         [](const auto &row) { return std::string(row.param.name); });

// The RDS texts, whatever characters they hold, come back from the file as they were stored.
struct TextCase {
    const char *name;
    std::string text;
};

void PrintTo(const TextCase &row, std::ostream *out) {
    *out << row.name;
}

class StoredTexts : public StateFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StoredTexts, ComeBackAsTheyWereStored) {
    const std::string &text = GetParam().text;
    // Wrapping the text gives the radio text a different value, so a swap of the two texts would
    // show.
    std::string other = "<" + text + ">";
    open_store();
    store->store_frequency(95000);
    store->store_rds_station_name(text);
    store->store_rds_text(other);
    close_store();

    EXPECT_EQ(open_store(), "") << read_text(state());
    EXPECT_EQ(store->read_rds_texts().station_name, text) << read_text(state());
    EXPECT_EQ(store->read_rds_texts().radio_text, other) << read_text(state());
    EXPECT_EQ(store->read_frequency(), 95000u) << "no text spills into another line";
}

// Padded and blank-only texts check that leading and trailing spaces survive. The empty one checks
// that a text set to nothing reads back as an empty string and not as never set. The line-break
// row checks that a frequency=1 line inside a text does not override the real frequency.
const TextCase kTextCases[] = {
    {"padded_name", "Kavri   "},
    {"one_blank", " "},
    {"empty", ""},
    {"leading_blanks_and_tab", "  \tnews"},
    {"equals_signs", "a=b=c"},
    {"line_breaks", "line one\nfrequency=1\r\n[transmitter]\n"},
    {"backslashes", "C:\\new\\text\\"},
    {"comment_and_group_marks", "# not a comment [not a group];"},
    {"control_characters", "\x01\x1f\x7f"},
    {"letters_beyond_ascii", "Grüße aus Köln: 5€ 日本 🎵"},
};

INSTANTIATE_TEST_SUITE_P(StateFile, StoredTexts, ::testing::ValuesIn(kTextCases),
                         [](const auto &row) { return std::string(row.param.name); });

// Makes a folder immutable, so that not even root may create, rename or remove a file in it:
// the state folder on a read-only file system. Undone when the guard goes.
class ImmutableFolder {
  public:
    // Opens the folder itself so that its flags can be read and set through it. If the open fails,
    // the flag ioctls fail too and nothing changes.
    explicit ImmutableFolder(const fs::path &path)
        : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
        set(true);
    }
    ~ImmutableFolder() { set(false); }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;
    bool made() const { return made_; }

  private:
    // Keeps the other flags as they were read. made_ becomes true only after setting the immutable
    // flag worked, and clearing the flag resets made_. Setting the flag needs a file system that
    // supports it and the privilege to change it.
    void set(bool immutable) {
        int flags = 0;
        if (ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) {
            return;
        }
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        made_ = ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags) == 0 && immutable;
    }

    kesa::UniqueFd fd_;
    bool made_ = false;
};

// Three failed write-outs of the same kind print one line in total, while the values stay in
// memory. Once the guard goes, the next change is written, and a new failure after that success is
// reported afresh.
TEST_F(StateFileTest, AnUnwritableFolderCostsOneLineForEachKindOfFailureAndNothingElse) {
    make_folder();
    open_store();
    std::string printed;
    {
        ImmutableFolder read_only(folder());
        ASSERT_TRUE(read_only.made()) << "the test needs a file system with immutable folders";
        printed = printed_by([&] {
            for (unsigned khz : {90000u, 91000u, 92000u}) {
                store->store_frequency(khz);
                // An ASSERT inside the lambda returns only from the lambda, which ends the loop on
                // a timeout.
                ASSERT_TRUE(sim::wait_until([&] { return !store->write_out_pending(); }, 2s));
            }
        });
        EXPECT_EQ(printed, "Could not write the state file " + state().string() +
                               " (creating the new file): Operation not permitted\n");
        EXPECT_EQ(store->read_frequency(), 92000u) << "the store goes on with the values";
    }
    // The guard's scope has ended, so the folder is writable again here.
    store->store_frequency(93000);
    ASSERT_TRUE(state_holds("frequency=93000")) << "written again once the folder is writable";

    /* A failure after a write-out that worked is reported again. */
    ImmutableFolder read_only_again(folder());
    // The second guard lives until the end of the test body, so the folder is writable again
    // before the store's last write-out and before the temporary folder is removed.
    printed = printed_by([&] {
        store->store_frequency(94000);
        ASSERT_TRUE(sim::wait_until([&] { return !store->write_out_pending(); }, 2s));
    });
    EXPECT_EQ(line_count(printed), 1u) << printed;
}

TEST_F(StateFileTest, AFolderOthersMayWriteToIsNotUsed) {
    make_folder();
    // perms::all gives the folder mode 0777, so anyone may write to it.
    fs::permissions(folder(), fs::perms::all);
    open_store();
    std::string printed = printed_by([&] {
        store->store_frequency(90000);
        ASSERT_TRUE(sim::wait_until([&] { return !store->write_out_pending(); }, 2s));
        store->store_frequency(91000);
        // Destroying the store with 91000 pending adds no second line and no file, so the refusal
        // is reported once for the folder.
        store.reset();
    });
    EXPECT_EQ(printed, "State folder " + folder().string() +
                           " may be written to by users other than root: the state is not "
                           "written there\n");
    EXPECT_FALSE(fs::exists(state()));
}

TEST(StateFolderPath, FromTheServiceManagerOrTheStandardPlace) {
    // A null or empty value falls back to /var/lib/kesad. Only the first entry of a
    // colon-separated list is used, and a relative first entry, or an empty one before the colon,
    // gives no folder.
    EXPECT_EQ(kesa::state_folder_path(nullptr), "/var/lib/kesad");
    EXPECT_EQ(kesa::state_folder_path(""), "/var/lib/kesad");
    EXPECT_EQ(kesa::state_folder_path("/var/lib/kesad-test"), "/var/lib/kesad-test");
    EXPECT_EQ(kesa::state_folder_path("/var/lib/first:/var/lib/second"), "/var/lib/first");
    EXPECT_EQ(kesa::state_folder_path("relative/folder"), std::nullopt);
    EXPECT_EQ(kesa::state_folder_path(":/var/lib/kesad"), std::nullopt);
}

} // namespace
