/* The daemon's configuration: the platform profile and the options of the mainline profile.
 * Every option has a default, so a machine without a configuration file runs with them; the
 * handset profile reads none of the options (its platform services give it those facts). */
#ifndef KESA_CONFIGURATION_H
#define KESA_CONFIGURATION_H

#include <cstdint>
#include <optional>
#include <string>

#include "root/profile.h"
#include "rules/region_name.h"

namespace kesa {

/* Where the mainline profile learns that audio plays: the sound card's playback substreams as
 * the kernel reports them, or the sink of an audio server that runs for the whole system. */
enum class AudioSource { kernel, audio_server };

struct Configuration {
    /* Unset: the profile that goes with the chip (choose_profile). */
    std::optional<Profile> profile;
    /* The region plan: band, channel step and pre-emphasis. */
    uint8_t region = kEuropeanRegion;
    /* The output power while a charger is connected, in the chip's unit; unset: the chip's own
     * rule. */
    std::optional<unsigned> charger_power_level;
    /* The sound card (a number or an id) whose jack control tells whether headphones are in. */
    std::string sound_card = "0";
    std::string jack_control = "Headphone Jack";
    /* The mixer element of that card that routes audio to the transmitter; unset: audio always
     * goes there. */
    std::optional<std::string> routing_element;
    AudioSource audio_source = AudioSource::kernel;
    /* With AudioSource::audio_server: the audio server's sink whose playback the transmitter
     * carries; unset: the default sink. */
    std::optional<std::string> sink;

    bool operator==(const Configuration &) const = default;
};

} // namespace kesa

#endif
