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
        chip_ = std::make_unique<ModulatorChip>(std::move(*node), charger_power_level_);
    }
}

std::optional<std::string> ModulatorSlot::path() const {
    if (!chip_) {
        return std::nullopt;
    }
    return chip_->node().path();
}

bool ModulatorSlot::insert(ModulatorNode node) {
    std::string driver;
    std::string card;
    node.query_names(driver, card);
    auto chip = std::make_unique<ModulatorChip>(std::move(node), charger_power_level_);
    const std::string path = chip->node().path();
    if (!chip->claim_now()) {
        report::formatted_line(text::kModulatorHeldElsewhere, path.c_str());
        return false;
    }
    if (chip->start() != ChipStart::ready) {
        report::formatted_line(text::kModulatorNotUsable, path.c_str());
        return false;
    }
    lost_notice_.cancel();
    chip_ = std::move(chip);
    driver_ = std::move(driver);
    card_ = std::move(card);
    band_.reset();
    return true;
}

void ModulatorSlot::release() {
    chip_.reset();
}

void ModulatorSlot::check_present() {
    on_chip(true, [](ModulatorChip &chip) {
        uint32_t capabilities = 0;
        return chip.node().query_capabilities(capabilities);
    });
}

std::string ModulatorSlot::description() const {
    if (!chip_) {
        return {};
    }
    std::string text = chip_->node().path() + " (driver " + driver_ + ", card \"" + card_ + "\")";
    if (band_) {
        return text + ", band " + megahertz(band_->freq_min) + "-" + megahertz(band_->freq_max) +
               " MHz";
    }
    return text + ", " + text::kNoBandInRegion;
}

/* A modulator found gone is let go now, and told of once the current callback is over. */
void ModulatorSlot::release_if_gone() {
    if (!chip_ || !chip_->gone()) {
        return;
    }
    lost_path_ = chip_->node().path();
    report::formatted_line(text::kModulatorGone, lost_path_.c_str());
    chip_.reset();
    lost_notice_.arm_idle([this] {
        if (lost_) {
            lost_();
        }
    });
}

void ModulatorSlot::claim() {
    if (chip_) {
        chip_->claim();
    }
}

/* A modulator found gone while it is brought up is absent. */
ChipStart ModulatorSlot::start() {
    const ChipStart started =
        on_chip(ChipStart::absent, [](ModulatorChip &chip) { return chip.start(); });
    return chip_ ? started : ChipStart::absent;
}

bool ModulatorSlot::ready() const {
    return chip_ && chip_->ready();
}

std::optional<Band> ModulatorSlot::apply_region(const RegionPlan &plan) {
    return on_chip(std::optional<Band>(), [&](ModulatorChip &chip) {
        band_ = chip.apply_region(plan);
        return band_;
    });
}

void ModulatorSlot::set_mute(bool mute) {
    on_chip(true, [&](ModulatorChip &chip) {
        chip.set_mute(mute);
        return true;
    });
}

Result ModulatorSlot::tune(uint32_t khz) {
    return on_chip(Result::failed, [&](ModulatorChip &chip) { return chip.tune(khz); });
}

std::optional<unsigned> ModulatorSlot::apply_power_level(bool charger_connected) {
    return on_chip(std::optional<unsigned>(),
                   [&](ModulatorChip &chip) { return chip.apply_power_level(charger_connected); });
}

/* Without a modulator the texts are only kept: the next one is given them. */
Result ModulatorSlot::write_rds_station_name(std::string_view name) {
    return on_chip(Result::done,
                   [&](ModulatorChip &chip) { return chip.write_rds_station_name(name); });
}

Result ModulatorSlot::write_rds_text(std::string_view text) {
    return on_chip(Result::done, [&](ModulatorChip &chip) { return chip.write_rds_text(text); });
}

std::size_t ModulatorSlot::rds_text_length(std::string_view text) const {
    return rds_character_count(text);
}

} // namespace kesa
