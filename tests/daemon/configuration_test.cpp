// The configuration file: options read into the configuration, faults named with their line,
// the profile choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>

#include "root/configuration_file.h"
#include "root/profile.h"

namespace {

using namespace kesa;

// On a fault this records a failure naming the line and returns a default Configuration, so the
// caller's checks still run.
Configuration parsed(const std::string &text) {
    ConfigurationRead read = parse_configuration(text);
    if (const auto *fault = std::get_if<ConfigurationFault>(&read)) {
        ADD_FAILURE() << "line " << fault->line << ": " << fault->what;
        return {};
    }
    return std::get<Configuration>(read);
}

TEST(ConfigurationFile, EveryOptionIsReadIntoTheConfiguration) {
    // One line per option across the four groups; the sink line shows that blanks around the
    // equals sign are accepted.
    Configuration configuration = parsed("# every option set\n"
                                         "[platform]\n"
                                         "profile=mainline\n"
                                         "[transmitter]\n"
                                         "region=americas\n"
                                         "charger-power-level=96\n"
                                         "[sound-card]\n"
                                         "card=PCH\n"
                                         "jack-control=Headphone Mic Jack\n"
                                         "routing-element=FM Transmitter\n"
                                         "audio-source=audio-server\n"
                                         "[audio-server]\n"
                                         "sink = alsa_output.platform-sound.stereo-fallback\n");
    EXPECT_EQ(configuration.profile, Profile::mainline);
    // The region name americas is read as code 5.
    EXPECT_EQ(configuration.region, 5);
    EXPECT_EQ(configuration.charger_power_level, 96u);
    EXPECT_EQ(configuration.sound_card, "PCH");
    EXPECT_EQ(configuration.jack_control, "Headphone Mic Jack");
    EXPECT_EQ(configuration.routing_element, "FM Transmitter");
    EXPECT_EQ(configuration.audio_source, AudioSource::audio_server);
    EXPECT_EQ(configuration.sink, "alsa_output.platform-sound.stereo-fallback");
}

TEST(ConfigurationFile, AnEmptyFileGivesTheDefaults) {
    Configuration configuration = parsed("");
    EXPECT_EQ(configuration, Configuration{});
    // Optional options compare false when unset, so their defaults are decided elsewhere.
    EXPECT_FALSE(configuration.profile);
    EXPECT_EQ(configuration.region, 2) << "the European plan";
    EXPECT_FALSE(configuration.charger_power_level);
    EXPECT_EQ(configuration.sound_card, "0");
    EXPECT_EQ(configuration.jack_control, "Headphone Jack");
    EXPECT_FALSE(configuration.routing_element);
    EXPECT_EQ(configuration.audio_source, AudioSource::kernel);
    EXPECT_FALSE(configuration.sink);
}

TEST(ConfigurationFile, TheShippedExampleHoldsTheDefaults) {
    // KESA_SOURCE_DIR is joined with the literal as a string, so the file read is the example in
    // the source tree's data folder.
    ConfigurationRead read = read_configuration_file(KESA_SOURCE_DIR "/data/kesad.conf");
    ASSERT_TRUE(std::holds_alternative<Configuration>(read))
        << std::get<ConfigurationFault>(read).line << ": "
        << std::get<ConfigurationFault>(read).what;
    EXPECT_EQ(std::get<Configuration>(read), Configuration{});
}

struct Spelling {
    const char *name;
    const char *text;
    // A predicate over the parsed result, so each row checks only the field its spelling concerns.
    std::function<bool(const Configuration &)> holds;
};

void PrintTo(const Spelling &row, std::ostream *out) {
    *out << row.name;
}

class AcceptedSpellings : public ::testing::TestWithParam<Spelling> {};

TEST_P(AcceptedSpellings, AreReadAsMeant) {
    EXPECT_TRUE(GetParam().holds(parsed(GetParam().text)));
}

// Names are read without regard to case; region codes 2 to 5, power from 0 to 2147483647, card
// numbers up to 31 and card ids with dash or underscore are accepted; \s keeps a blank even at
// either end.
const Spelling kSpellings[] = {
    {"profile_in_capitals", "[platform]\nprofile=HANDSET\n",
     [](const Configuration &c) { return c.profile == Profile::handset; }},
    {"region_name_in_capitals", "[transmitter]\nregion=Europe\n",
     [](const Configuration &c) { return c.region == 2; }},
    {"region_code_3", "[transmitter]\nregion=3\n",
     [](const Configuration &c) { return c.region == 3; }},
    {"region_code_4", "[transmitter]\nregion=4\n",
     [](const Configuration &c) { return c.region == 4; }},
    {"region_code_5", "[transmitter]\nregion=5\n",
     [](const Configuration &c) { return c.region == 5; }},
    {"lowest_power", "[transmitter]\ncharger-power-level=0\n",
     [](const Configuration &c) { return c.charger_power_level == 0u; }},
    {"highest_power", "[transmitter]\ncharger-power-level=2147483647\n",
     [](const Configuration &c) { return c.charger_power_level == 2147483647u; }},
    {"last_card_number", "[sound-card]\ncard=31\n",
     [](const Configuration &c) { return c.sound_card == "31"; }},
    {"card_id_with_dash", "[sound-card]\ncard=Audio-USB_2\n",
     [](const Configuration &c) { return c.sound_card == "Audio-USB_2"; }},
    {"value_with_escaped_blanks", "[audio-server]\nsink=\\sa sink\\s\n",
     [](const Configuration &c) { return c.sink == " a sink "; }},
};

INSTANTIATE_TEST_SUITE_P(Values, AcceptedSpellings, ::testing::ValuesIn(kSpellings),
                         [](const auto &row) { return std::string(row.param.name); });

struct FaultCase {
    const char *name;
    const char *text;
    unsigned line;
    const char *what; // the whole text, or a part of GLib's own message
    // True compares the message exactly; false only requires what to appear in it, for messages
    // that are partly GLib's own.
    bool whole;
};

void PrintTo(const FaultCase &row, std::ostream *out) {
    *out << row.name;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, NameTheirLineAndWhatIsWrong) {
    ConfigurationRead read = parse_configuration(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<ConfigurationFault>(read));
    const ConfigurationFault &fault = std::get<ConfigurationFault>(read);
    EXPECT_EQ(fault.line, GetParam().line) << fault.what;
    if (GetParam().whole) {
        EXPECT_EQ(fault.what, GetParam().what);
    } else {
        EXPECT_NE(fault.what.find(GetParam().what), std::string::npos) << fault.what;
    }
    // Even a value holding an escaped line break must give a one-line message.
    EXPECT_EQ(fault.what.find('\n'), std::string::npos) << "one line";
}

const FaultCase kFaults[] = {
    {"line_of_no_kind", "[platform]\n# fine so far\nprofile=handset\nthis is no key\n[x]\n", 4,
     "this is no key", false},
    {"key_before_any_group", "\n# a comment\nregion=europe\n", 3, "group", false},
    {"unclosed_group", "[platform]\nprofile=handset\n[transmitter\nregion=2\n", 3, "[transmitter",
     false},
    {"unknown_group", "[platform]\nprofile=handset\n\n[radio]\nregion=2\n", 4,
     "unknown group [radio]", true},
    {"unknown_key", "[transmitter]\n# the band\nregoin=europe\n", 3,
     "unknown key \"regoin\" in group [transmitter]", true},
    {"key_of_another_group", "[platform]\nregion=europe\n", 2,
     "unknown key \"region\" in group [platform]", true},
    {"key_in_a_group_given_twice",
     "[transmitter]\nregion=2\n[platform]\nprofile=handset\n[transmitter]\npower=3\n", 6,
     "unknown key \"power\" in group [transmitter]", true},
    {"empty_value", "[audio-server]\nsink=\n", 2,
     "sink has an empty value (leave the key out for its default)", true},
    {"bad_escape", "[audio-server]\nsink=a\\qb\n", 2, "sink", false},
    {"unknown_profile", "[platform]\n  profile = desktop\n", 2,
     "profile \"desktop\" is neither handset nor mainline", true},
    {"region_without_plan", "[transmitter]\nregion=6\n", 2,
     "region \"6\" has no band plan (europe, americas, or a code from 2 to 5)", true},
    {"region_n_a", "[transmitter]\nregion=0\n", 2, "region \"0\" has no band plan", false},
    {"unknown_region_name", "[transmitter]\nregion=japan\n", 2, "region \"japan\"", false},
    {"region_with_trailing_blank", "[transmitter]\nregion=europe \n", 2, "region \"europe \"",
     false},
    {"last_of_a_key_given_twice", "[transmitter]\nregion=2\nregion=mars\n", 3, "region \"mars\"",
     false},
    {"negative_power", "[transmitter]\ncharger-power-level=-5\n", 2,
     "charger-power-level \"-5\" is not a whole number from 0 to 2147483647", true},
    {"fractional_power", "[transmitter]\ncharger-power-level=96.5\n", 2, "\"96.5\"", false},
    {"power_beyond_the_control_range", "[transmitter]\ncharger-power-level=2147483648\n", 2,
     "\"2147483648\"", false},
    {"card_number_beyond_31", "[sound-card]\ncard=32\n", 2,
     "card \"32\" is neither a card number from 0 to 31 nor a card id (up to 15 letters, "
     "digits, _ or -)",
     true},
    {"audio_source_of_another_name", "[sound-card]\naudio-source=pulseaudio\n", 2,
     "audio-source \"pulseaudio\" is neither kernel nor audio-server", true},
    {"card_as_device_name", "[sound-card]\ncard=hw:0\n", 2, "card \"hw:0\"", false},
    {"card_id_too_long", "[sound-card]\ncard=ABCDEFGHIJKLMNOP\n", 2, "card \"ABCDEFGHIJKLMNOP\"",
     false},
    {"control_name_too_long",
     "[sound-card]\njack-control=Headphone Jack Headphone Jack Headphone Jack\n", 2,
     "jack-control \"Headphone Jack Headphone Jack Headphone Jack\" is longer than 43 bytes, the "
     "longest name a sound card control can have",
     true},
    {"line_break_in_a_value", "[platform]\nprofile=hand\\nset\n", 2,
     "profile \"hand\\nset\" is neither handset nor mainline", true},
};

INSTANTIATE_TEST_SUITE_P(Configuration, Faults, ::testing::ValuesIn(kFaults),
                         [](const auto &row) { return std::string(row.param.name); });

// mkdtemp replaces the XXXXXX in the buffer in place, giving each test its own folder; TearDown
// removes it with the whole tree.
class ConfigurationFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kesa-configuration-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string folder_;
};

TEST_F(ConfigurationFileOnDisk, AMissingFileGivesTheDefaults) {
    // The folder exists but holds no kesad.conf: a missing file is not a fault.
    ConfigurationRead read = read_configuration_file(folder_ + "/kesad.conf");
    ASSERT_TRUE(std::holds_alternative<Configuration>(read));
    EXPECT_EQ(std::get<Configuration>(read), Configuration{});
}

TEST_F(ConfigurationFileOnDisk, AFileThatCannotBeReadIsAFaultOnNoLine) {
    ConfigurationRead read = read_configuration_file(folder_); /* a folder */
    ASSERT_TRUE(std::holds_alternative<ConfigurationFault>(read));
    EXPECT_EQ(std::get<ConfigurationFault>(read).line, 0u);
    EXPECT_FALSE(std::get<ConfigurationFault>(read).what.empty());
}

TEST_F(ConfigurationFileOnDisk, AFileIsReadWhole) {
    std::string path = folder_ + "/kesad.conf";
    std::ofstream(path) << "[transmitter]\nregion=4\n";
    ConfigurationRead read = read_configuration_file(path);
    ASSERT_TRUE(std::holds_alternative<Configuration>(read));
    EXPECT_EQ(std::get<Configuration>(read).region, 4);
}

struct ProfileCase {
    const char *name;
    std::optional<Profile> configured;
    ChipKind chip;
    std::optional<Profile> sole_built;
    Profile chosen;
};

void PrintTo(const ProfileCase &row, std::ostream *out) {
    *out << row.name;
}

class ProfileChoice : public ::testing::TestWithParam<ProfileCase> {};

// Where a configured profile differs from what the chip suggests, the configured one is chosen.
// With nothing configured, a sole built profile decides even against a v4l2 chip. Only when
// neither applies does the chip decide: a handset chip gives handset and a v4l2 chip gives
// mainline.
TEST_P(ProfileChoice, TheConfiguredProfileWinsThenTheOnlyOneBuiltThenTheChipDecides) {
    const ProfileCase &row = GetParam();
    EXPECT_EQ(choose_profile(row.configured, row.chip, row.sole_built), row.chosen);
}

const ProfileCase kProfiles[] = {
    {"unset_with_handset_chip", std::nullopt, ChipKind::handset, std::nullopt, Profile::handset},
    {"unset_with_v4l2_chip", std::nullopt, ChipKind::v4l2, std::nullopt, Profile::mainline},
    {"handset_with_v4l2_chip", Profile::handset, ChipKind::v4l2, std::nullopt, Profile::handset},
    {"mainline_with_handset_chip", Profile::mainline, ChipKind::handset, std::nullopt,
     Profile::mainline},
    {"unset_with_v4l2_chip_in_a_handset_build", std::nullopt, ChipKind::v4l2, Profile::handset,
     Profile::handset},
    {"unset_in_a_mainline_build", std::nullopt, ChipKind::v4l2, Profile::mainline,
     Profile::mainline},
    {"configured_in_a_one_profile_build", Profile::mainline, ChipKind::v4l2, Profile::mainline,
     Profile::mainline},
};

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileChoice, ::testing::ValuesIn(kProfiles),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
