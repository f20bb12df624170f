/* What the transmitter policy keeps of the user's choices: the frequency, read back at start,
 * and whether the transmitter is on. Each platform profile has its own store: GConf on the
 * handset, a state file on a current distribution; the composition root picks one. */
#ifndef KESA_SETTINGS_STORE_H
#define KESA_SETTINGS_STORE_H

#include <optional>

namespace kesa {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    /* The stored frequency in kHz (0 when none is stored); nothing when the store cannot be
     * read, which the store has reported. */
    virtual std::optional<unsigned> read_frequency() = 0;
    /* A failure is reported by the store and changes nothing for the caller. */
    virtual void store_frequency(unsigned khz) = 0;
    virtual void store_enabled(bool on) = 0;

  protected:
    SettingsStore() = default;
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
};

} // namespace kesa

#endif
