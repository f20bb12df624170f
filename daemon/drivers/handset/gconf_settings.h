/* The user's stored settings in GConf (the handset profile): the frequency and whether the
 * transmitter is on. The RDS texts are not kept: the handset starts with its default texts. */
#ifndef KESA_GCONF_SETTINGS_H
#define KESA_GCONF_SETTINGS_H

#include <gconf/gconf-client.h>

#include <optional>

#include "base/write_out_schedule.h"
#include "drivers/settings_store.h"
#include "glib_owners.h"

namespace kesa {

inline constexpr const char *kFrequencyKey = "/system/kesa/frequency";
inline constexpr const char *kEnabledKey = "/system/kesa/enabled";

class GConfSettings final : public SettingsStore {
  public:
    /* Takes the process's settings client (GConf keeps one per process). */
    GConfSettings();

    /* The stored frequency in kHz (0 when none is stored); nothing when it cannot be read. */
    std::optional<unsigned> read_frequency() override;
    void store_frequency(unsigned khz) override;
    void store_enabled(bool on) override;
    StoredRdsTexts read_rds_texts() override { return {}; }
    void store_rds_station_name(std::string_view) override {}
    void store_rds_text(std::string_view) override {}

    /* The store writes stored values out to disk only about a minute after a change, and a
     * store that is killed meanwhile loses them. So the store is asked to write out on the
     * schedule: right after a lone change (once the current call has been answered), once a
     * window during a burst of changes, and when this object goes. */
    GConfSettings(const GConfSettings &) = delete;
    GConfSettings &operator=(const GConfSettings &) = delete;
    bool write_out_pending() const { return write_out_.pending(); }

  private:
    void write_out();

    ObjectOwner<GConfClient> client_;
    /* After the client: its last write-out, at destruction, still uses it. */
    WriteOutSchedule write_out_{[this] { write_out(); }};
};

} // namespace kesa

#endif
