/* What the transmitter policy keeps of the user's choices: the frequency, read back at start,
 * whether the transmitter is on, and the RDS texts where the store keeps them. Each platform
 * profile has its own store: GConf on the handset (which keeps no texts), a state file on a
 * current distribution; the composition root picks one. */
#ifndef KESA_SETTINGS_STORE_H
#define KESA_SETTINGS_STORE_H

#include <optional>
#include <string>
#include <string_view>

namespace kesa {

/* The RDS texts as the user last set them (UTF-8); nothing for a text never stored. */
struct StoredRdsTexts {
    std::optional<std::string> station_name;
    std::optional<std::string> radio_text;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    /* The stored frequency in kHz (0 when none is stored); nothing when the store cannot be
     * read, which the store has reported. */
    virtual std::optional<unsigned> read_frequency() = 0;
    /* A failure is reported by the store and changes nothing for the caller. */
    virtual void store_frequency(unsigned khz) = 0;
    virtual void store_enabled(bool on) = 0;

    /* The stored RDS texts; a store that keeps none has none. */
    virtual StoredRdsTexts read_rds_texts() = 0;
    /* A store that keeps no texts ignores them. */
    virtual void store_rds_station_name(std::string_view name) = 0;
    virtual void store_rds_text(std::string_view text) = 0;

  protected:
    SettingsStore() = default;
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
};

} // namespace kesa

#endif
