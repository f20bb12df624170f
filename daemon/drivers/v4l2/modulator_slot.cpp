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
    if (!chip_) {
        return;
    }
    std::string driver;
    std::string card;
    chip_->node().query_names(driver, card);
    release_if_gone();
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

ChipStart ModulatorSlot::start() {
    if (!chip_) {
        return ChipStart::absent;
    }
    ChipStart started = chip_->start();
    release_if_gone();
    return chip_ ? started : ChipStart::absent;
}

bool ModulatorSlot::ready() const {
    return chip_ && chip_->ready();
}

std::optional<Band> ModulatorSlot::apply_region(const RegionPlan &plan) {
    if (!chip_) {
        return std::nullopt;
    }
    band_ = chip_->apply_region(plan);
    std::optional<Band> band = band_;
    release_if_gone();
    return band;
}

void ModulatorSlot::set_mute(bool mute) {
    if (chip_) {
        chip_->set_mute(mute);
        release_if_gone();
    }
}

Result ModulatorSlot::tune(uint32_t khz) {
    if (!chip_) {
        return Result::failed;
    }
    Result result = chip_->tune(khz);
    release_if_gone();
    return result;
}

std::optional<unsigned> ModulatorSlot::apply_power_level(bool charger_connected) {
    if (!chip_) {
        return std::nullopt;
    }
    std::optional<unsigned> level = chip_->apply_power_level(charger_connected);
    release_if_gone();
    return level;
}

/* Without a modulator the texts are only kept: the next one is given them. */
Result ModulatorSlot::write_rds_station_name(std::string_view name) {
    if (!chip_) {
        return Result::done;
    }
    Result result = chip_->write_rds_station_name(name);
    release_if_gone();
    return result;
}

Result ModulatorSlot::write_rds_text(std::string_view text) {
    if (!chip_) {
        return Result::done;
    }
    Result result = chip_->write_rds_text(text);
    release_if_gone();
    return result;
}

std::size_t ModulatorSlot::rds_text_length(std::string_view text) const {
    return rds_character_count(text);
}

} // namespace kesa
