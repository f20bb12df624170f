// The mainline profile configured on the handset's chip: the region from the configuration
// file and the settings in the state folder, which must be an absolute path.
#include <filesystem>
#include <fstream>

#include "base/fake_polkit.h"
#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;

std::string state_file_text(Handset &handset) {
    std::ifstream file(handset.folder() / "state" / "state");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/* The mainline profile takes the region from the file and keeps the settings in the state
 * folder that STATE_DIRECTORY names; GConf is not used. */
TEST(MainlineConfiguration, RegionFromTheFileAndSettingsInTheStateFile) {
    Handset handset;
    sim::FakePolkit polkit(handset.system_bus().address());
    ASSERT_TRUE(polkit.start() && polkit.allow(true));
    write_configuration(handset, "[platform]\nprofile=mainline\n[transmitter]\nregion=americas\n");
    ASSERT_SERVING(handset);
    EXPECT_EQ(get_uint(handset, "freq_step"), 200u) << "americas, not SystemInfo's region 2";
    EXPECT_NE(handset.daemon_stderr().find("No state file " +
                                           (handset.folder() / "state" / "state").string()),
              std::string::npos)
        << handset.daemon_stderr();
    ASSERT_EQ(set_uint(handset, "frequency", 95100), "ok");
    ASSERT_TRUE(sim::wait_until(
        [&] { return state_file_text(handset).find("frequency=95100\n") != std::string::npos; },
        5s))
        << state_file_text(handset);
    EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey), std::nullopt);

    handset.start_daemon(); /* ends the first one */
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    EXPECT_EQ(get_uint(handset, "frequency"), 95100u) << "restored from the state file";
}

TEST(MainlineConfiguration, AStateFolderThatIsNoAbsolutePathEndsTheStart) {
    Handset handset;
    write_configuration(handset, "[platform]\nprofile=mainline\n");
    handset.start_daemon({}, {{"STATE_DIRECTORY", "var/lib/kesad"}});
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(),
              "kesad: ERROR: STATE_DIRECTORY is not an absolute path (var/lib/kesad)\n");
}

} // namespace
