// The playing song as the radio text: the real kesa-session follows media players (stand-ins
// on the test's session bus) and sets the real kesad's rds_text, which the V4L2 modulator sends
// in the RDS character table; the user's own text comes back when nothing plays any more.
#include <functional>

#include "base/text_file.h"
#include "session_rig.h"

namespace {

using namespace sessiontest;

constexpr int kNowPlayingItem = 5;
constexpr const char *kUserText = "Hello from Kavri";

// A session where the user's text is on the transmitter and the song is to be shown.
class NowPlaying : public SessionAgentTest {
  protected:
    void SetUp() override {
        SessionAgentTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(set_user_text(kUserText));
        std::filesystem::create_directories(settings_path().parent_path());
        sim::write_text_file(settings_path(), "[now-playing]\nenabled=true\n");
    }

    // The song reached the service and the modulator.
    void expect_on_air(const std::string &text) {
        ASSERT_TRUE(radio_text_becomes(text));
        EXPECT_EQ(radio_text_on_air(), in_rds_characters(text));
    }
};

// What a track's metadata becomes on the air.
struct TrackRow {
    const char *name;
    Track track;
    std::string text;
};

void PrintTo(const TrackRow &row, std::ostream *out) {
    *out << row.name;
}

class NowPlayingTracks : public NowPlaying, public ::testing::WithParamInterface<TrackRow> {};

// One Set for the change of track, none for the service's answer to it.
TEST_P(NowPlayingTracks, TrackChangeIsOneSetOfTheRadioText) {
    start_player("test1");
    start_agent();
    handset().client().clear();

    player_plays("test1", GetParam().track);
    expect_on_air(GetParam().text);
    agent_caught_up(100000);
    EXPECT_EQ(changed_signals(), 2u) << "the agent's Set and the sentinel's";
    EXPECT_EQ(agent_stderr(), "");
}

const TrackRow kTracks[] = {
    {"artist_and_title", {"Hallo Welt", {"Kavri"}}, "Kavri - Hallo Welt"},
    {"artists_joined", {"Duet", {"Ana", "Bo", "Cy"}}, "Ana, Bo, Cy - Duet"},
    {"title_only", {"Untitled Jam", {}}, "Untitled Jam"},
    {"umlaut_in_rds_characters", {"Grün", {"Mühle"}}, "Mühle - Grün"},
    /* 100 characters; the 64th is two bytes that a cut by bytes would split. */
    {"long_title_cut_on_a_character",
     {std::string(63, 'a') + "ü" + std::string(36, 'b'), {}},
     std::string(63, 'a') + "ü"},
};

INSTANTIATE_TEST_SUITE_P(NowPlaying, NowPlayingTracks, ::testing::ValuesIn(kTracks),
                         [](const auto &row) { return std::string(row.param.name); });

// How the song ends: each brings the user's text back with one Set.
class NowPlayingEnds;

struct EndRow {
    const char *name;
    std::function<void(NowPlayingEnds &)> end;
};

void PrintTo(const EndRow &row, std::ostream *out) {
    *out << row.name;
}

class NowPlayingEnds : public NowPlaying, public ::testing::WithParamInterface<EndRow> {
  public:
    void status(const char *status) { player_status("test1", status); }
    void quit() { stop_player("test1"); }
    void turn_off() { click(kNowPlayingItem); }
};

TEST_P(NowPlayingEnds, UsersTextComesBack) {
    start_player("test1");
    start_agent();
    player_plays("test1", {"Song", {"Band"}});
    ASSERT_TRUE(radio_text_becomes("Band - Song"));
    /* The Changed of that Set may still be on its way when the text reads back: the sentinel's
     * answer comes after it. */
    agent_caught_up(99000);
    handset().client().clear();

    GetParam().end(*this);
    expect_on_air(kUserText);
    agent_caught_up(100000);
    EXPECT_EQ(changed_signals(), 2u) << "the agent's Set and the sentinel's";
    EXPECT_EQ(agent_stderr(), "");
}

const EndRow kEnds[] = {
    {"paused", [](NowPlayingEnds &t) { t.status("Paused"); }},
    {"stopped", [](NowPlayingEnds &t) { t.status("Stopped"); }},
    {"player_quits", [](NowPlayingEnds &t) { t.quit(); }},
    {"turned_off", [](NowPlayingEnds &t) { t.turn_off(); }},
};

INSTANTIATE_TEST_SUITE_P(NowPlaying, NowPlayingEnds, ::testing::ValuesIn(kEnds),
                         [](const auto &row) { return std::string(row.param.name); });

// The player that started playing last wins; when it stops, one still playing takes over.
TEST_F(NowPlaying, LatestPlayerWinsAndAnotherTakesOver) {
    start_player("test1");
    start_player("test2");
    start_agent();
    player_plays("test1", {"First", {"One"}});
    expect_on_air("One - First");
    player_plays("test2", {"Second", {"Two"}});
    expect_on_air("Two - Second");

    player_status("test2", "Paused");
    expect_on_air("One - First");
    player_status("test2", "Playing");
    expect_on_air("Two - Second");
    stop_player("test2");
    expect_on_air("One - First");
    player_status("test1", "Paused");
    expect_on_air(kUserText);
    EXPECT_EQ(agent_stderr(), "");
}

// Already playing when the user turns it on: the song goes on the air at once.
TEST_F(NowPlaying, TurnedOnWhileATrackPlays) {
    sim::write_text_file(settings_path(), "[now-playing]\nenabled=false\n");
    start_player("test1");
    player_plays("test1", {"Song", {"Band"}});
    start_agent();
    agent_caught_up(100000);
    EXPECT_EQ(service_text("rds_text"), kUserText) << "off until the user turns it on";

    click(kNowPlayingItem);
    expect_on_air("Band - Song");
    EXPECT_EQ(agent_stderr(), "");
}

// Off: tracks change, the user's text stays and nothing is set.
TEST_F(NowPlaying, TurnedOffKeepsTheUsersText) {
    start_player("test1");
    start_agent();
    player_plays("test1", {"Song", {"Band"}});
    ASSERT_TRUE(radio_text_becomes("Band - Song"));
    click(kNowPlayingItem);
    expect_on_air(kUserText);
    agent_caught_up(99000);
    handset().client().clear();

    player_plays("test1", {"Next Song", {"Band"}});
    player_status("test1", "Paused");
    agent_caught_up(100000);
    EXPECT_EQ(service_text("rds_text"), kUserText);
    EXPECT_EQ(changed_signals(), 1u) << "only the sentinel's";
    EXPECT_NE(sim::read_text_file(settings_path()).find("enabled=false"), std::string::npos);
}

// A text another client sets while a song is shown is the user's new text: it stays until the
// next track and comes back after it.
TEST_F(NowPlaying, TextSetByAnotherClientBecomesTheUsersText) {
    start_player("test1");
    start_agent();
    player_plays("test1", {"Song", {"Band"}});
    ASSERT_TRUE(radio_text_becomes("Band - Song"));
    set_user_text("New words");
    agent_caught_up(100000);
    EXPECT_EQ(service_text("rds_text"), "New words") << "not overwritten before the next track";

    player_plays("test1", {"Next Song", {"Band"}});
    expect_on_air("Band - Next Song");
    player_status("test1", "Paused");
    expect_on_air("New words");
    EXPECT_NE(sim::read_text_file(settings_path()).find("user-text=New words"), std::string::npos)
        << sim::read_text_file(settings_path());
}

// The user's text is kept in the key file: an agent started again still brings it back.
TEST_F(NowPlaying, RestartedAgentStillBringsTheUsersTextBack) {
    start_player("test1");
    start_agent();
    player_plays("test1", {"Song", {"Band"}});
    ASSERT_TRUE(radio_text_becomes("Band - Song"));
    EXPECT_EQ(stop_agent(), 0);

    player_status("test1", "Paused");
    start_agent();
    expect_on_air(kUserText);
    EXPECT_EQ(agent_stderr(), "");
}

// A refused Set is one line, and is not sent again until the track changes.
TEST_F(NowPlaying, RefusedSetIsOneLine) {
    ASSERT_TRUE(handset().polkit().allow(false));
    start_player("test1");
    start_agent();
    player_plays("test1", {"Song", {"Band"}});
    const std::string line = "kesa-session: the radio text was not changed: Not authorized to "
                             "change the FM transmitter\n";
    ASSERT_TRUE(sim::wait_until([&] { return agent_stderr() == line; }, 15s)) << agent_stderr();
    ASSERT_TRUE(handset().polkit().allow(true));
    agent_caught_up(100000);
    EXPECT_EQ(agent_stderr(), line);
    EXPECT_EQ(service_text("rds_text"), kUserText);

    player_plays("test1", {"Next Song", {"Band"}});
    expect_on_air("Band - Next Song");
}

} // namespace
