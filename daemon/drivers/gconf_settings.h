/* The user's stored settings in GConf (the handset profile): the frequency and whether the
 * transmitter is on. */
#ifndef KESA_GCONF_SETTINGS_H
#define KESA_GCONF_SETTINGS_H

#include <gconf/gconf-client.h>

#include <optional>

#include "base/timeout.h"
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

    /* Stored values are written out to disk by the store only after a while; each change asks
     * it to write out at once, from the main loop once the current call has been answered. A
     * request still pending when the store goes is made then. */
    ~GConfSettings() override;
    GConfSettings(const GConfSettings &) = delete;
    GConfSettings &operator=(const GConfSettings &) = delete;
    bool write_out_pending() const { return write_out_.armed(); }

  private:
    void request_write_out();
    void write_out();

    ObjectOwner<GConfClient> client_;
    Timeout write_out_;
};

} // namespace kesa

#endif
