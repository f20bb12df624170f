/* A transmitter chip behind the kernel's V4L2 FM modulator API: the radio node's modulator
 * for the band, stereo and RDS, its frequency, and its controls for muting, the RDS texts and
 * programme identification, the stereo pilot, the pre-emphasis and the output power. The API
 * has no signal tone, so this chip plays none. */
#ifndef KESA_MODULATOR_CHIP_H
#define KESA_MODULATOR_CHIP_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "drivers/transmitter_chip.h"
#include "drivers/v4l2/modulator_band.h"
#include "drivers/v4l2/modulator_controls.h"
#include "drivers/v4l2/modulator_node.h"

namespace kesa {

class ModulatorChip final : public TransmitterChip {
  public:
    /* node: a radio node whose capabilities hold a modulator. charger_power_level: the output
     * power while a charger is connected; by default the power control's default lowered by
     * a tenth of the range the chip transmits. driver: the name the driver gives itself, where
     * it is known; it tells which levels the driver transmits as written. */
    explicit ModulatorChip(ModulatorNode node,
                           std::optional<int64_t> charger_power_level = std::nullopt,
                           std::string driver = {});

    /* An exclusive lock on the node. */
    void claim() override;
    /* The same without waiting: false when another process holds the node. */
    bool claim_now();
    const ModulatorNode &node() const { return node_; }
    /* A request found the device unplugged; its descriptor is closed already. */
    bool gone() const { return node_.gone(); }
    /* Called once, inside the request that finds the device gone. */
    void on_gone(std::function<void()> gone) { node_.on_gone(std::move(gone)); }
    /* Reads the modulator and its frequency, finds the controls (those lacking are skipped),
     * switches on stereo and RDS and programmes the pilot and the programme identification.
     * A modulator that can be read only once it transmits (it refuses with EPERM before) is
     * switched to transmit in stereo first. A modulator or frequency that cannot be read, or a
     * lacking mute control, is a device failure. */
    ChipStart start() override;
    bool ready() const override { return started_; }
    /* Once started: the modulator has RDS and a control for at least one of the texts. */
    bool sends_rds() const { return sends_rds_; }
    /* From the next start() on, a modulator found on the air (not muted: some are on the air
     * from the moment they are plugged in) is muted before anything else is written to it. */
    void mute_when_taken() { mute_when_taken_ = true; }
    /* Called at the end of each start() that found the chip ready. */
    void on_started(std::function<void()> started) { on_started_ = std::move(started); }
    /* The region's pre-emphasis; the band narrowed to the modulator's range (reported when
     * nothing of it is left). */
    std::optional<Band> apply_region(const RegionPlan &plan) override;
    /* The band the last region gave; nothing before the first, or when it left none. */
    const std::optional<Band> &band() const { return band_; }
    void set_mute(bool mute) override;
    /* Sets the frequency and reads back what the driver tuned to: another value (the driver
     * clamped it) is a rejection. A driver that reads 0 while it transmits tells nothing, and
     * the set counts as done. */
    Result tune(uint32_t khz) override;
    /* The power control's default while on air, the charger level while charging, both
     * within the range the chip transmits as written (transmitted_power.h); 0 and nothing
     * written where there is no power control. */
    std::optional<unsigned> apply_power_level(bool charger_connected) override;
    /* The texts in the RDS character table, one byte for each character: the station name
     * cut to 8 characters, the radio text to the control's maximum; both padded with blanks to
     * a length the control allows. */
    Result write_rds_station_name(std::string_view name) override;
    Result write_rds_text(std::string_view text) override;
    /* In characters, as the texts are written. */
    std::size_t rds_text_length(std::string_view text) const override;
    void write_tone(Tone) override {}

  private:
    bool lock_node(int operation);
    bool read_device(v4l2_modulator &modulator);
    bool read_modulator(v4l2_modulator &modulator);
    void mute_if_on_air();
    void program_fixed_settings(v4l2_modulator &modulator);
    Result write_text(ModulatorControl control, std::string_view text, std::size_t characters,
                      const char *message);
    void set_optional(ModulatorControl control, int64_t value, const char *message);

    ModulatorNode node_;
    std::optional<int64_t> charger_power_level_;
    std::string driver_;
    ModulatorControls controls_;
    ModulatorRange range_{};
    std::optional<Band> band_;
    bool started_ = false;
    bool sends_rds_ = false;
    bool mute_when_taken_ = false;
    std::function<void()> on_started_;
};

} // namespace kesa

#endif
