// A minimal ALSA configuration for programs that open the emulated sound card.
#pragma once

#include <string>

namespace sim {

// Writes "alsa.conf" into `folder` and returns its path, the value for ALSA_CONFIG_PATH. It
// defines only the "hw" control device, so alsa-lib reads no system or user configuration
// (whose hooks would reach out to a sound server) and opens /dev/snd/controlC<card> directly.
// Throws std::runtime_error when the file cannot be written.
std::string write_alsa_config(const std::string &folder);

} // namespace sim
