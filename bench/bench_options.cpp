#include "bench_options.h"

namespace bench {

namespace {

/* The profiles of this build's kesad, the handset's first. */
std::vector<sim::Profile> built_profiles() {
    std::vector<sim::Profile> built;
    if (KESA_WITH_HANDSET) {
        built.push_back(sim::Profile::handset);
    }
    if (KESA_WITH_MAINLINE) {
        built.push_back(sim::Profile::mainline);
    }
    return built;
}

} // namespace

const char *profile_name(sim::Profile profile) {
    return profile == sim::Profile::handset ? "handset" : "mainline";
}

std::variant<BenchOptions, std::string> parse_bench_options(const std::vector<std::string> &words) {
    BenchOptions options;
    options.profiles = built_profiles();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--syscalls") {
            options.syscalls = true;
        } else if (word == "--profile" && i + 1 < words.size()) {
            const std::string &name = words[++i];
            if (name != "handset" && name != "mainline") {
                return "--profile takes handset or mainline";
            }
            const sim::Profile profile =
                name == "handset" ? sim::Profile::handset : sim::Profile::mainline;
            bool built = false;
            for (sim::Profile each : options.profiles) {
                built = built || each == profile;
            }
            if (!built) {
                return "this build has no " + name + " profile";
            }
            options.profiles = {profile};
        } else {
            return "cannot use \"" + word + "\" here";
        }
    }
    return options;
}

} // namespace bench
