/* The user's stored settings in GConf: the frequency and whether the transmitter is on. */
#ifndef KESA_SETTINGS_STORE_H
#define KESA_SETTINGS_STORE_H

#include <gconf/gconf-client.h>

#include <optional>

#include "base/write_out_schedule.h"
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

    /* The store writes stored values out to disk only about a minute after a change, and a
     * store that is killed meanwhile loses them. So the store is asked to write out on the
     * schedule: right after a lone change (once the current call has been answered), once a
     * window during a burst of changes, and when this object goes. */
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
    bool write_out_pending() const { return write_out_.pending(); }

  private:
    void write_out();

    ObjectOwner<GConfClient> client_;
    /* After the client: its last write-out, at destruction, still uses it. */
    WriteOutSchedule write_out_{[this] { write_out(); }};
};

} // namespace kesa

#endif
