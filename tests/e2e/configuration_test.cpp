// The configuration file at start: a fault ends the daemon with one line naming the file and the
// line, before anything else happens; on the handset a file without faults changes nothing.
#include <filesystem>
#include <fstream>

#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;

struct FaultRow {
    const char *name;
    const char *text;
    std::vector<std::string> arguments;
    const char *where_and_what; // after the file's name
};

void PrintTo(const FaultRow &row, std::ostream *out) {
    *out << row.name;
}

class ConfigurationFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(ConfigurationFaults, EndTheStartWithOneLineNamingTheFileAndTheLine) {
    const FaultRow &row = GetParam();
    Handset handset;
    std::string path = write_configuration(handset, row.text);
    handset.start_daemon(row.arguments);
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(), "kesad: ERROR: " + path + row.where_and_what + "\n");
    EXPECT_FALSE(handset.daemon_pid()) << "the name was never claimed";
    EXPECT_EQ(handset.chip().read("pilot_enabled"), "") << "the chip was never touched";
}

const FaultRow kFaultRows[] = {
    {"line_that_does_not_parse",
     "[platform]\nprofile=handset\nprofile handset\n",
     {},
     ":3: Key file contains line \u201cprofile handset\u201d which is not a key-value pair, "
     "group, or comment"},
    {"unknown_group", "# kesad\n[radio]\nregion=2\n", {}, ":2: unknown group [radio]"},
    /* Read before the daemon detaches: the line reaches the terminal, the status the caller. */
    {"unknown_key_when_detaching",
     "[transmitter]\n\nregoin=europe\n",
     {"-d"},
     ":3: unknown key \"regoin\" in group [transmitter]"},
    {"bad_value",
     "[platform]\nprofile=mainline\n[transmitter]\nregion=mars\n",
     {},
     ":4: region \"mars\" has no band plan (europe, americas, or a code from 2 to 5)"},
};

INSTANTIATE_TEST_SUITE_P(Startup, ConfigurationFaults, ::testing::ValuesIn(kFaultRows), kRowName);

TEST(ConfigurationFile, OneThatCannotBeReadEndsTheStartWithTheReason) {
    Handset handset;
    std::filesystem::create_directory(handset.folder() / "kesad.conf");
    handset.start_daemon();
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    std::string printed = handset.daemon_stderr();
    std::string start = "kesad: ERROR: " + (handset.folder() / "kesad.conf").string() + ": ";
    EXPECT_EQ(printed.rfind(start, 0), 0u) << printed;
    EXPECT_NE(printed.find("directory"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line";
}

struct HandsetRow {
    const char *name;
    std::optional<std::string> text; // nullopt: no file
};

void PrintTo(const HandsetRow &row, std::ostream *out) {
    *out << row.name;
}

class HandsetConfiguration : public ::testing::TestWithParam<HandsetRow> {};

/* The handset takes its region from SystemInfo and keeps its settings in GConf, whatever the
 * file says about the mainline profile's options. */
TEST_P(HandsetConfiguration, ChangesNothingOnTheHandset) {
    Handset handset;
    if (GetParam().text) {
        write_configuration(handset, *GetParam().text);
    }
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(get_uint(handset, "freq_step"), 100u) << "region 2 from SystemInfo";
    EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey), 88100);
    ASSERT_EQ(set_uint(handset, "frequency", 95000), "ok");
    EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey), 95000);
    EXPECT_FALSE(std::filesystem::exists(handset.folder() / "state")) << "no state file";
    EXPECT_EQ(handset.daemon_stderr(), "");
}

std::string shipped_example() {
    std::ifstream file(KESA_SOURCE_DIR "/data/kesad.conf");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

const HandsetRow kHandsetRows[] = {
    {"no_file", std::nullopt},
    {"shipped_example", shipped_example()},
    {"handset_profile_with_options_of_the_other",
     "[platform]\nprofile=handset\n[transmitter]\nregion=americas\ncharger-power-level=90\n"},
};

INSTANTIATE_TEST_SUITE_P(Startup, HandsetConfiguration, ::testing::ValuesIn(kHandsetRows),
                         kRowName);

} // namespace
