/*
 * Writes a fixed ALSA configuration that defines only the hw control device with a CARD argument,
 * and returns the file's path.
 */
#include "alsa_config.h"

#include <fstream>
#include <stdexcept>

namespace sim {

namespace {

constexpr const char *kConfiguration = R"(ctl.hw {
	@args [ CARD ]
	@args.CARD {
		type string
	}
	type hw
	card $CARD
}
)";

} // namespace

std::string write_alsa_config(const std::string &folder) {
    std::string path = folder + "/alsa.conf";
    std::ofstream file(path, std::ios::trunc);
    file << kConfiguration;
    // The flush reports whether the text reached the file.
    if (!file.flush())
        throw std::runtime_error("sim: cannot write " + path);
    return path;
}

} // namespace sim
