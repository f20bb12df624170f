/* The place of an FM modulator that may be plugged in and pulled out while the daemon runs: a
 * chip holder with one ModulatorChip or none, which tells its listener each time one is taken
 * or goes. A modulator on the air when it is taken (some are from their plug-in) is muted
 * before anything else is written to it. A request that finds the device gone lets its descriptor
 * go at once (ModulatorNode), and from then on the slot hands the chip out no more; the chip is
 * dropped and the loss told after the current callback, so that the policy does not learn of it in
 * the middle of its own request, and a chip it is still using stays valid until that request is
 * over. */
#ifndef KESA_MODULATOR_SLOT_H
#define KESA_MODULATOR_SLOT_H

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/timeout.h"
#include "drivers/chip_holder.h"
#include "drivers/chip_presence_listener.h"
#include "drivers/v4l2/modulator_chip.h"

namespace kesa {

class ModulatorSlot final : public ChipHolder {
  public:
    /* node: the modulator found at start, if any. charger_power_level: as ModulatorChip's. */
    ModulatorSlot(std::optional<ModulatorNode> node, std::optional<int64_t> charger_power_level);

    /* Told of every modulator taken, let go or found gone; nullptr for nobody. */
    void tell(ChipPresenceListener *listener) { listener_ = listener; }
    /* Called once for each modulator that a request found gone, after the listener was told;
     * nothing to stop being told. */
    void on_lost(std::function<void()> lost) { lost_ = std::move(lost); }

    /* A modulator is held, and no request has found it gone. */
    bool occupied() const { return chip_ != nullptr && !chip_->gone(); }
    /* A modulator found gone is not told of yet. */
    bool loss_pending() const { return lost_notice_.armed(); }
    /* The node of the last modulator found gone; empty before the first. */
    const std::string &lost_path() const { return lost_path_; }
    /* The node of the modulator held; nothing when none is. */
    std::optional<std::string> path() const;
    /* Takes a node with a modulator: locks it without waiting, brings it up and tells the
     * listener that a transmitter is connected. False (and the node closed) when another
     * process holds it or it cannot be brought up (reported). */
    bool insert(ModulatorNode node);
    /* Lets the modulator held go (its descriptor closed), says so and tells the listener. */
    void release();
    /* Asks the modulator held for its capabilities, a request that changes nothing: one found
     * gone is let go and told of as by any other request. A device can stop answering without
     * leaving udev's list (a driver that disconnects it but keeps the node until unloaded). */
    void check_present();
    /* "/dev/radio0 (driver vivid, card "vivid-000"), band 88.1-107.9 MHz" for the modulator
     * held; the band is the one the last region gave it. */
    std::string description() const;

    /* The modulator held; nullptr while none is, or once a request found it gone. */
    TransmitterChip *chip() override { return occupied() ? chip_.get() : nullptr; }
    /* In characters, as a modulator writes the texts. */
    std::size_t rds_text_length(std::string_view text) const override;

  private:
    void hold(std::unique_ptr<ModulatorChip> chip);
    void found_gone();
    void drop_lost();
    void tell_listener(bool connected);
    void tell_without_rds() const;

    std::optional<int64_t> charger_power_level_;
    std::unique_ptr<ModulatorChip> chip_;
    std::string driver_;
    std::string card_;
    std::string lost_path_;
    ChipPresenceListener *listener_ = nullptr;
    std::function<void()> lost_;
    Timeout lost_notice_;
};

} // namespace kesa

#endif
