/* The user's stored settings in GConf: the frequency and whether the transmitter is on. */
#ifndef KESA_SETTINGS_STORE_H
#define KESA_SETTINGS_STORE_H

#include <gconf/gconf-client.h>

#include <optional>

#include "glib_owners.h"

namespace kesa {

inline constexpr const char *kFrequencyKey = "/system/kesa/frequency";
inline constexpr const char *kEnabledKey = "/system/kesa/enabled";

class SettingsStore {
  public:
    /* Takes the process's settings client (GConf keeps one per process). */
    SettingsStore();

    /* The stored frequency in kHz (0 when none is stored); nothing when it cannot be read. */
    std::optional<unsigned> read_frequency();
    void store_frequency(unsigned khz);
    void store_enabled(bool on);

  private:
    ObjectOwner<GConfClient> client_;
};

} // namespace kesa

#endif
