#include "drivers/v4l2/modulator_slot.h"

#include "report/report.h"
#include "rules/rds_characters.h"

namespace kesa {

namespace {

/* 88100 kHz as "88.1". */
std::string megahertz(unsigned khz) {
    std::string text = std::to_string(khz / 1000) + "." + std::to_string(khz % 1000 / 100);
    if (khz % 100 != 0) {
        text += std::to_string(khz % 100 / 10);
    }
    return text;
}

} // namespace

ModulatorSlot::ModulatorSlot(std::optional<ModulatorNode> node,
                             std::optional<int64_t> charger_power_level)
    : charger_power_level_(charger_power_level) {
    if (node) {
        node->query_names(driver_, card_);
        auto chip =
            std::make_unique<ModulatorChip>(std::move(*node), charger_power_level_, driver_);
        chip->mute_when_taken();
        hold(std::move(chip));
    }
}

std::optional<std::string> ModulatorSlot::path() const {
    if (!occupied()) {
        return std::nullopt;
    }
    return chip_->node().path();
}

/* A loss not told yet is told before the arrival. */
bool ModulatorSlot::insert(ModulatorNode node) {
    std::string driver;
    std::string card;
    node.query_names(driver, card);
    auto chip = std::make_unique<ModulatorChip>(std::move(node), charger_power_level_, driver);
    chip->mute_when_taken();
    const std::string path = chip->node().path();
    if (!chip->claim_now()) {
        report::formatted_line(text::kModulatorHeldElsewhere, path.c_str());
        return false;
    }
    if (chip->start() != ChipStart::ready) {
        report::formatted_line(text::kModulatorNotUsable, path.c_str());
        return false;
    }
    if (lost_notice_.armed()) {
        lost_notice_.cancel();
        drop_lost();
    }
    driver_ = std::move(driver);
    card_ = std::move(card);
    hold(std::move(chip));
    tell_listener(true);
    return true;
}

void ModulatorSlot::release() {
    if (!occupied()) {
        return;
    }
    report::formatted_line(text::kModulatorGone, chip_->node().path().c_str());
    chip_.reset();
    tell_listener(false);
}

void ModulatorSlot::check_present() {
    if (occupied()) {
        uint32_t capabilities = 0;
        chip_->node().query_capabilities(capabilities);
    }
}

std::string ModulatorSlot::description() const {
    if (!occupied()) {
        return {};
    }
    std::string text = chip_->node().path() + " (driver " + driver_ + ", card \"" + card_ + "\")";
    if (const std::optional<Band> &band = chip_->band()) {
        return text + ", band " + megahertz(band->freq_min) + "-" + megahertz(band->freq_max) +
               " MHz";
    }
    return text + ", " + text::kNoBandInRegion;
}

std::size_t ModulatorSlot::rds_text_length(std::string_view text) const {
    return rds_character_count(text);
}

/* A modulator without RDS is said so once it is brought up (now, or when the daemon's start-up
 * brings up the one found at start): the policy keeps the texts and writes them to the next
 * one that has RDS. */
void ModulatorSlot::hold(std::unique_ptr<ModulatorChip> chip) {
    chip_ = std::move(chip);
    chip_->on_started([this] { tell_without_rds(); });
    if (chip_->ready()) {
        tell_without_rds();
    }
    chip_->on_gone([this] { found_gone(); });
}

/* Inside the request that found the device gone: its descriptor is closed already, the chip
 * itself stays until the request is over. */
void ModulatorSlot::found_gone() {
    lost_path_ = chip_->node().path();
    report::formatted_line(text::kModulatorGone, lost_path_.c_str());
    lost_notice_.arm_idle([this] {
        drop_lost();
        if (lost_) {
            lost_();
        }
    });
}

void ModulatorSlot::drop_lost() {
    chip_.reset();
    tell_listener(false);
}

void ModulatorSlot::tell_without_rds() const {
    if (!chip_->sends_rds()) {
        report::formatted_line(text::kModulatorSendsNoRds, chip_->node().path().c_str());
    }
}

void ModulatorSlot::tell_listener(bool connected) {
    if (listener_ != nullptr) {
        listener_->transmitter_read(connected);
    }
}

} // namespace kesa
