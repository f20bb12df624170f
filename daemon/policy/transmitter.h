/* The transmitter policy: the one object that holds the transmitter's state and decides what
 * happens to it, for clients, platform events and timers alike. It writes through the
 * drivers and tells the layers above through TransmitterEvents.
 *
 * The class is implemented in several files, one for each concern:
 *   transmitter.cpp         state, frequency, power level and RDS texts
 *   switching.cpp           switching on and off, and the stop of the daemon
 *   device_startup.cpp      bringing the chip up at start with the stored settings
 *   suspension.cpp          automatic switch-off, the resume window and the resume
 *   chirp_and_auto_off.cpp  the signal tone while nothing plays, and the auto-off timer
 *   platform_reactions.cpp  what headphones, USB, device mode, calls, charger and audio do,
 *                           and a transmitter that comes and goes */
#ifndef KESA_TRANSMITTER_H
#define KESA_TRANSMITTER_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "policy/conditions.h"
#include "monitors/platform_listener.h"
#include "base/result.h"
#include "drivers/chip_holder.h"
#include "drivers/chip_presence_listener.h"
#include "drivers/settings_store.h"
#include "base/timeout.h"
#include "policy/transmitter_events.h"

namespace kesa {

enum class TransmitterState { initializing, disabled, enabled, error, unavailable };

inline constexpr unsigned kRdsTextLimit = 64;

struct TransmitterTimings {
    /* A transmitter on air with nothing playing is suspended after this long. */
    std::chrono::milliseconds auto_off{50000};
    /* How long a suspended transmitter may come back by itself. Whole seconds are kept by a
     * seconds timer, which the main loop may batch with others. */
    std::chrono::milliseconds resume_window{300000};
};

/* Asks the platform for the region code at start; nothing when it cannot be had. */
using RegionQuery = std::function<std::optional<uint8_t>()>;

class Transmitter final : public PlatformListener, public ChipPresenceListener {
  public:
    struct Drivers {
        ChipHolder &chip_holder;
        SettingsStore &settings;
    };

    Transmitter(Drivers drivers, TransmitterEvents &events, TransmitterTimings timings = {});
    Transmitter(const Transmitter &) = delete;
    Transmitter &operator=(const Transmitter &) = delete;

    /* What clients read. */
    TransmitterState state() const { return state_; }
    bool on_air() const { return state_ == TransmitterState::enabled; }
    unsigned frequency() const { return frequency_; }
    const Band &band() const { return band_; }
    const std::string &rds_station_name() const { return rds_station_name_; }
    const std::string &rds_text() const { return rds_text_; }
    unsigned power_level() const { return power_level_; }
    const char *startable_text() const { return kesa::startable_text(conditions_); }
    /* Why a switch-on would be refused now; nullptr when nothing blocks it. */
    const char *switch_on_refusal() const { return kesa::switch_on_refusal(conditions_); }
    bool suspended() const { return suspended_; }
    /* Neither on air nor waiting to come back by itself. */
    bool idle() const { return !on_air() && !suspended_; }
    bool auto_off_armed() const { return auto_off_.armed(); }
    bool resume_window_open() const { return resume_window_.armed(); }

    /* Start-up. The watches that should feed the policy could not be set up. */
    void mark_failed() { state_ = TransmitterState::error; }
    /* Brings the chip up, applies the region, the stored RDS texts (the default ones where
     * none are stored) and the stored frequency, and switches the transmitter off. */
    Result start_device(const RegionQuery &query_region);

    /* The daemon stops: a transmitter on air is muted and silenced as a switch-off does it,
     * but nothing is stored, and no timer of the policy runs any more. */
    void stop();

    /* What clients ask. */
    Result set_frequency(unsigned khz);
    Result set_rds_station_name(const char *name);
    Result set_rds_text(const char *text);
    Result switch_on();
    /* Switches off, and a pending auto-off goes with it. */
    Result switch_off();

    /* Platform facts (PlatformListener). */
    void headphones_read(bool plugged) override;
    void usb_read(bool connected) override;
    void device_mode_read(bool offline) override;
    void call_read(bool active) override;
    void charger_read(bool connected) override;
    void sink_running_read(bool running) override;
    void mixer_routing_changed(bool routed) override;
    /* A transmitter was connected or went away (ChipPresenceListener). */
    void transmitter_read(bool connected) override;

  private:
    enum class StoreSetting { yes, no };

    Result set_enabled(bool on);
    Result try_switch_on();
    Result apply_frequency(unsigned khz, StoreSetting store);
    void take_frequency(unsigned khz, StoreSetting store);
    Result apply_power_level();
    void apply_region(uint8_t code);
    Result start_chip();
    Result program_chip(unsigned frequency);
    Result restore_frequency(unsigned stored);
    Result apply_rds_text(const char *text, StoreSetting store);
    Result apply_rds_station_name(const char *name, StoreSetting store);
    void restore_rds_texts(const StoredRdsTexts &stored);

    void suspend(const char *error_id);
    void resume();
    void resume_if_nothing_suspends();
    void open_resume_window();
    void resume_window_ended();

    void update_chirp();
    void auto_off_expired();

    /* The chip connected now, asked for afresh at each request: a request may find it gone.
     * Without one, muting and the tone do nothing. */
    TransmitterChip *chip() { return chip_holder_.chip(); }
    void mute_chip(bool mute);
    void write_chip_tone(Tone tone);

    ChipHolder &chip_holder_;
    SettingsStore &settings_;
    TransmitterEvents &events_;
    TransmitterTimings timings_;

    TransmitterState state_ = TransmitterState::initializing;
    std::optional<uint8_t> region_code_;
    Band band_;
    unsigned frequency_ = 0;
    unsigned power_level_ = 0;
    std::string rds_station_name_;
    std::string rds_text_;
    Conditions conditions_;
    bool suspended_ = false;
    Timeout resume_window_;
    Timeout auto_off_;
};

} // namespace kesa

#endif
