// The agent's rules without a bus: the song's text from a player's metadata, the choice among
// players, what the radio text keeper sends when readings and songs come in any order, the
// tray's look, and the settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glib_owners.h"
#include "menu_items.h"
#include "now_playing_settings.h"
#include "player_choice.h"
#include "radio_text_keeper.h"
#include "track_text.h"
#include "tray_look.h"

namespace {

using namespace kesasession;

// --- the song's text ---

kesa::VariantOwner metadata(const char *title, std::vector<const char *> artists) {
    // Builds an a{sv} shaped like a player's Metadata. A nullptr title leaves xesam:title out and
    // an empty list leaves xesam:artist out, so rows can test missing keys as well as empty
    // values.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    if (title != nullptr) {
        g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(title));
    }
    if (!artists.empty()) {
        g_variant_builder_add(
            &builder, "{sv}", "xesam:artist",
            g_variant_new_strv(artists.data(), static_cast<gssize>(artists.size())));
    }
    return kesa::adopt_variant(g_variant_builder_end(&builder));
}

// name becomes the test's name; text is the expected song text, or nullopt when the metadata gives
// no song.
struct SongRow {
    const char *name;
    const char *title;
    std::vector<const char *> artists;
    std::optional<std::string> text;
};

class SongText : public ::testing::TestWithParam<SongRow> {};

TEST_P(SongText, FromMetadata) {
    const SongRow &row = GetParam();
    EXPECT_EQ(song_text(metadata(row.title, row.artists).get()), row.text);
}

// 63 one-byte characters, one three-byte character and 36 more make 100 characters in 102 bytes,
// so the 64th character is the euro sign.
const std::string kLongTitle = std::string(63, 'a') + "€" + std::string(36, 'b');

// Artists are joined with ", " and put before the title with " - ". An empty artist is dropped,
// and a missing or empty title means no song even when artists are given.
const SongRow kSongRows[] = {
    {"artist_and_title", "Song", {"Band"}, "Band - Song"},
    {"artists_joined", "Duet", {"Ana", "Bo"}, "Ana, Bo - Duet"},
    {"empty_artist_left_out", "Song", {"", "Bo"}, "Bo - Song"},
    {"title_only", "Song", {}, "Song"},
    {"no_title_no_song", nullptr, {"Band"}, std::nullopt},
    {"empty_title_no_song", "", {"Band"}, std::nullopt},
    /* A three-byte character as the 64th: kept whole, nothing after it. */
    {"cut_at_64_characters", kLongTitle.c_str(), {}, std::string(63, 'a') + "€"},
};

// The generator uses each row's name as the test name, so names must be valid gtest names
// (letters, digits and underscores).
INSTANTIATE_TEST_SUITE_P(Session, SongText, ::testing::ValuesIn(kSongRows),
                         [](const auto &row) { return std::string(row.param.name); });

// xesam:artist as a single string, not a string array, still counts as the artist.
TEST(SongText, SingleArtistTextIsTakenToo) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string("Song"));
    g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_string("Band"));
    const kesa::VariantOwner value = kesa::adopt_variant(g_variant_builder_end(&builder));
    EXPECT_EQ(song_text(value.get()), "Band - Song");
}

// "abücd" is five characters in six bytes, and the limit counts characters. A limit of 3 gives
// "abü" in four bytes, and limits of five or more give the whole text.
TEST(SongText, CutNeverSplitsACharacter) {
    const std::string text = "ab" + std::string("ü") + "cd";
    EXPECT_EQ(cut_to_characters(text, 3), "abü");
    EXPECT_EQ(cut_to_characters(text, 2), "ab");
    EXPECT_EQ(cut_to_characters(text, 5), text);
    EXPECT_EQ(cut_to_characters(text, 9), text);
}

// --- the choice among players ---

TEST(PlayerChoice, LatestStartWinsAndTheNextStillPlayingTakesOver) {
    // Songs alone choose nothing until a status says Playing. Among playing players, the one whose
    // Playing began last wins. A repeated Playing is not a new start, but Paused then Playing is.
    // Removing or stopping the chosen player hands over to the next one still playing, or to none.
    PlayerChoice choice;
    choice.song("a", "A");
    choice.song("b", "B");
    EXPECT_EQ(choice.chosen_song(), std::nullopt) << "nothing plays";
    choice.status("a", "Playing");
    choice.status("b", "Playing");
    EXPECT_EQ(choice.chosen_song(), "B");
    choice.status("a", "Playing");
    EXPECT_EQ(choice.chosen_song(), "B") << "a status read again is no new start";
    choice.status("a", "Paused");
    choice.status("a", "Playing");
    EXPECT_EQ(choice.chosen_song(), "A") << "started again, so started last";
    choice.remove("a");
    EXPECT_EQ(choice.chosen_song(), "B");
    choice.status("b", "Stopped");
    EXPECT_EQ(choice.chosen_song(), std::nullopt);
}

// --- the radio text keeper ---

class Keeper : public ::testing::Test {
  protected:
    // Each keeper records the texts it sends into sent and the last memory it stores into
    // remembered. The default memory is empty, as on a first run.
    RadioTextKeeper make(RadioTextKeeper::Memory memory = {}) {
        return RadioTextKeeper(
            std::move(memory),
            {.send = [this](const std::string &text) { sent.push_back(text); },
             .remember = [this](const RadioTextKeeper::Memory &m) { remembered = m; }});
    }
    std::vector<std::string> sent;
    RadioTextKeeper::Memory remembered;
};

// Until the first reading, the keeper does not know what text to restore later, so the song waits.
// That reading is then stored as the user's text.
TEST_F(Keeper, WaitsForTheFirstReadingAndTakesItAsTheUsersText) {
    RadioTextKeeper keeper = make();
    keeper.show_song("Band - Song");
    EXPECT_TRUE(sent.empty()) << "the user's text is not known yet";
    keeper.service_text("Mine");
    EXPECT_EQ(sent, std::vector<std::string>{"Band - Song"});
    EXPECT_EQ(remembered.user_text, "Mine");
}

// Mine is the user's text. A reading of Mine taken while S1's Set was under way is not a new user
// text. Nor is a late reading of S1 after S2 was sent. When the song ends, Mine is sent back and
// the memory holds no song.
TEST_F(Keeper, ReadingsAroundItsOwnSetsAreNotTheUsers) {
    RadioTextKeeper keeper = make();
    keeper.service_text("Mine");
    keeper.show_song("S1");
    keeper.service_text("Mine"); // read while the Set was on its way
    keeper.sent(true);
    keeper.service_text("S1"); // its own Changed
    keeper.show_song("S2");
    keeper.sent(true);
    keeper.service_text("S1"); // a reading that left before the second Set
    keeper.service_text("S2");
    keeper.show_song(std::nullopt);
    keeper.sent(true);
    EXPECT_EQ(sent, (std::vector<std::string>{"S1", "S2", "Mine"}));
    EXPECT_EQ(keeper.memory().user_text, "Mine");
    EXPECT_EQ(keeper.memory().song_text, std::nullopt);
}

// S2 and S3 arrive while S1's Set is pending, so afterwards only the latest, S3, is sent. The gap
// with no song ends with S3 before the next send, and nothing more goes out because S3 is already
// on the service.
TEST_F(Keeper, SongsThatChangeDuringASetAreSentAfterItOnlyIfStillWanted) {
    RadioTextKeeper keeper = make();
    keeper.service_text("Mine");
    keeper.show_song("S1");
    keeper.show_song("S2");
    keeper.show_song("S3");
    keeper.sent(true);
    keeper.show_song(std::nullopt);
    keeper.show_song("S3");
    keeper.sent(true);
    EXPECT_EQ(sent, (std::vector<std::string>{"S1", "S3"}))
        << "nothing for a song already on the service";
}

// sent(false) marks S1 as refused. A later reading of Mine does not resend it, and ending the song
// sends nothing because the user's text never left the service.
TEST_F(Keeper, RefusedTextIsNotSentAgainUntilTheSongChanges) {
    RadioTextKeeper keeper = make();
    keeper.service_text("Mine");
    keeper.show_song("S1");
    keeper.sent(false);
    keeper.service_text("Mine");
    EXPECT_EQ(sent, std::vector<std::string>{"S1"});
    keeper.show_song(std::nullopt);
    EXPECT_EQ(sent, std::vector<std::string>{"S1"}) << "the user's text is still on the service";
}

// The service still shows the song remembered from an earlier run, so the keeper puts the user's
// text back at once.
TEST_F(Keeper, ASongLeftByAnEarlierRunIsTakenOff) {
    RadioTextKeeper keeper = make({.user_text = "Mine", .song_text = "Old - Song"});
    keeper.service_text("Old - Song");
    EXPECT_EQ(sent, std::vector<std::string>{"Mine"});
}

// The service shows something other than the remembered song, so that text becomes the user's new
// text. Nothing is sent, and the stored song is cleared.
TEST_F(Keeper, TextChangedWhileTheAgentWasAwayIsTheUsersNewText) {
    RadioTextKeeper keeper = make({.user_text = "Mine", .song_text = "Old - Song"});
    keeper.service_text("Changed since");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(remembered.user_text, "Changed since");
    EXPECT_EQ(remembered.song_text, std::nullopt);
}

// --- the tray's look ---

kesaclient::DeviceStatus status(const char *state, const char *startable = "true") {
    // Fills in the values the look rows rely on: 100000 kHz appears as 100.0 MHz, and the padded
    // station name appears as Kavri without its trailing blanks.
    kesaclient::DeviceStatus s;
    s.version = 1;
    s.state = state;
    s.startable = startable;
    s.frequency = 100000;
    s.freq_min = 88100;
    s.freq_max = 107900;
    s.freq_step = 100;
    s.rds_ps = "Kavri   ";
    return s;
}

struct LookRow {
    const char *name;
    TrayInput input;
    const char *icon;
    const char *title;
};

class Look : public ::testing::TestWithParam<LookRow> {};

TEST_P(Look, IconAndTitle) {
    const TrayLook look = tray_look(GetParam().input);
    EXPECT_EQ(look.icon_name, GetParam().icon);
    EXPECT_EQ(look.title, GetParam().title);
}

using kesaclient::Presence;

TrayInput input_of(Presence presence, std::optional<kesaclient::DeviceStatus> status) {
    TrayInput input;
    input.presence = presence;
    input.status = std::move(status);
    return input;
}

// A startable value other than "true" becomes the title's reason, shown with the blocked icon.
// Without a status, the title depends on the presence alone.
const LookRow kLookRows[] = {
    {"on_with_station", input_of(Presence::running, status("enabled")),
     "kesa-transmitter-on-symbolic", "FM transmitter: 100.0 MHz, Kavri"},
    {"off", input_of(Presence::running, status("disabled")), "kesa-transmitter-off-symbolic",
     "FM transmitter: off"},
    {"stopped_service_was_off", input_of(Presence::stopped, status("disabled")),
     "kesa-transmitter-off-symbolic", "FM transmitter: off"},
    {"usb_connected", input_of(Presence::running, status("disabled", "Usb device is connected")),
     "kesa-transmitter-blocked-symbolic", "FM transmitter: Usb device is connected"},
    {"not_installed", input_of(Presence::not_installed, std::nullopt),
     "kesa-transmitter-blocked-symbolic",
     "FM transmitter: The FM transmitter service is not installed."},
    {"connecting", input_of(Presence::connecting, std::nullopt), "kesa-transmitter-off-symbolic",
     "FM transmitter: connecting"},
};

INSTANTIATE_TEST_SUITE_P(Session, Look, ::testing::ValuesIn(kLookRows),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(Menu, FrequencyItemIsHiddenUntilTheFirstReading) {
    // While connecting with no reading yet, items[1] is hidden and items[0] is disabled. The list
    // must hold at least two entries for these reads.
    const std::vector<MenuItem> items = menu_items(input_of(Presence::connecting, std::nullopt));
    EXPECT_FALSE(items[1].visible);
    EXPECT_FALSE(items[0].enabled);
}

// --- the settings file ---

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id so separate test processes do not share it. It is
        // removed before and after each test, so no leftover file can feed load.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kesa-session-settings-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(Settings, MissingFileIsOffAndSavedSettingsReadBack) {
    const SettingsFile file(folder_ / "kesa" / "session.conf");
    EXPECT_EQ(file.load(), NowPlayingSettings{});
    // A missing file loads as the defaults. The saved text holds quotes, an equals sign and a
    // newline, which must survive the round trip.
    const NowPlayingSettings settings{true, "Hello = \"you\"\n", "Band - Song"};
    ASSERT_TRUE(file.save(settings));
    EXPECT_EQ(file.load(), settings);
}

TEST_F(Settings, OtherGroupsAreKept) {
    std::filesystem::create_directories(folder_);
    // The file starts with another group, whose key must still be there word for word after save.
    std::ofstream(folder_ / "session.conf") << "[other]\nkey=value\n";
    const SettingsFile file(folder_ / "session.conf");
    NowPlayingSettings settings;
    settings.enabled = true;
    ASSERT_TRUE(file.save(settings));
    std::ifstream in(folder_ / "session.conf");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("[other]\nkey=value"), std::string::npos) << text;
}

} // namespace
