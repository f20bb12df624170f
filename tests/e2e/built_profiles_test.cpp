// A kesad built with one platform profile only (the other's build option off): that profile is
// the one it runs when the configuration names none, whatever the chip; a configuration that
// names the other ends the start with one line naming it and the build option that brings it.
#include <filesystem>
#include <fstream>

#include "profile_fixture.h"

namespace {

using namespace e2e;
using sim::Profile;

Profile sole_profile() {
    return built_profiles().front();
}

Profile other_profile() {
    return sole_profile() == Profile::handset ? Profile::mainline : Profile::handset;
}

std::string build_option(Profile profile) {
    return profile == Profile::handset ? "KESA_HANDSET_PROFILE" : "KESA_MAINLINE_PROFILE";
}

std::string text_of(const std::filesystem::path &path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/* Where the profile keeps the frequency: GConf on the handset, the state file otherwise. */
bool frequency_stored(sim::Handset &handset, Profile profile, std::uint32_t frequency) {
    if (profile == Profile::handset) {
        return handset.gconf().get_int(sim::GConfStore::kFrequencyKey) ==
               static_cast<int>(frequency);
    }
    const std::string line = "frequency=" + std::to_string(frequency) + "\n";
    return text_of(handset.folder() / "state" / "state").find(line) != std::string::npos;
}

TEST(OneProfileBuild, ItsProfileIsTheDefaultWhateverTheChip) {
    ASSERT_EQ(built_profiles().size(), 1u);
    sim::HandsetOptions options;
    options.profile = sole_profile();
    options.chip = sim::Chip::v4l2;
    sim::Handset handset(options);
    write_configuration(handset, "# no profile named\n");
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_uint(handset, "frequency", 95000), "ok");
    EXPECT_TRUE(
        sim::wait_until([&] { return frequency_stored(handset, sole_profile(), 95000); }, 10s))
        << "kept where the " << profile_name(sole_profile()) << " profile keeps it";
}

TEST(OneProfileBuild, AConfiguredProfileItLacksEndsTheStartWithOneLine) {
    sim::HandsetOptions options;
    options.profile = sole_profile();
    sim::Handset handset(options);
    const std::string path = write_configuration(handset, std::string("[platform]\nprofile=") +
                                                              profile_name(other_profile()) + "\n");
    handset.start_daemon();
    EXPECT_EQ(handset.wait_for_daemon_exit(20s), 1);
    EXPECT_EQ(handset.daemon_stderr(), "kesad: ERROR: " + path + ": profile \"" +
                                           profile_name(other_profile()) +
                                           "\" is not built into this kesad (build option " +
                                           build_option(other_profile()) + ")\n");
}

} // namespace
