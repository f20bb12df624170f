/* The place of an FM modulator that may be plugged in and pulled out while the daemon runs: a
 * transmitter chip that holds one ModulatorChip or none. While it holds none, tuning and power
 * fail, muting does nothing, and the RDS texts are taken for the next one. A request that
 * finds the device gone (ENODEV) lets it go at once, and the loss is told after the current
 * callback, so that the policy does not learn of it in the middle of its own request. */
#ifndef KESA_MODULATOR_SLOT_H
#define KESA_MODULATOR_SLOT_H

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/timeout.h"
#include "drivers/transmitter_chip.h"
#include "drivers/v4l2/modulator_chip.h"

namespace kesa {

class ModulatorSlot final : public TransmitterChip {
  public:
    /* node: the modulator found at start, if any. charger_power_level: as ModulatorChip's. */
    ModulatorSlot(std::optional<ModulatorNode> node, std::optional<int64_t> charger_power_level);

    /* Called once for each modulator that a request found gone, after the current callback;
     * nothing to stop being told. */
    void on_lost(std::function<void()> lost) { lost_ = std::move(lost); }

    bool occupied() const { return chip_ != nullptr; }
    /* A modulator found gone is not told of yet. */
    bool loss_pending() const { return lost_notice_.armed(); }
    /* The node of the last modulator found gone; empty before the first. */
    const std::string &lost_path() const { return lost_path_; }
    /* The node of the modulator held; nothing when none is. */
    std::optional<std::string> path() const;
    /* Takes a node with a modulator: locks it without waiting and brings it up. False (and
     * the node closed) when another process holds it or it cannot be brought up (reported). */
    bool insert(ModulatorNode node);
    /* Lets the modulator go (its descriptor closed), without telling anyone. */
    void release();
    /* Asks the modulator held for its capabilities, a request that changes nothing: one found
     * gone is let go and told of as by any other request. A device can stop answering without
     * leaving udev's list (a driver that disconnects it but keeps the node until unloaded). */
    void check_present();
    /* "/dev/radio0 (driver vivid, card "vivid-000"), band 88.1-107.9 MHz" for the modulator
     * held; the band is the one the last region gave it. */
    std::string description() const;

    void claim() override;
    /* absent while no modulator is held. */
    ChipStart start() override;
    bool ready() const override;
    std::optional<Band> apply_region(const RegionPlan &plan) override;
    void set_mute(bool mute) override;
    Result tune(uint32_t khz) override;
    std::optional<unsigned> apply_power_level(bool charger_connected) override;
    Result write_rds_station_name(std::string_view name) override;
    Result write_rds_text(std::string_view text) override;
    std::size_t rds_text_length(std::string_view text) const override;
    void write_tone(Tone) override {}

  private:
    /* Makes the request of the modulator held, then lets the modulator go if the request
     * found it gone; `absent` when none is held. */
    template <typename Value, typename Request> Value on_chip(Value absent, Request request) {
        if (!chip_) {
            return absent;
        }
        Value value = request(*chip_);
        release_if_gone();
        return value;
    }
    void release_if_gone();

    std::optional<int64_t> charger_power_level_;
    std::unique_ptr<ModulatorChip> chip_;
    std::string driver_;
    std::string card_;
    std::optional<Band> band_;
    std::string lost_path_;
    std::function<void()> lost_;
    Timeout lost_notice_;
};

} // namespace kesa

#endif
