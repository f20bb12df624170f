#include "drivers/v4l2/modulator_chip.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>

#include "drivers/v4l2/control_text.h"
#include "drivers/v4l2/transmitted_power.h"
#include "report/report.h"
#include "rules/rds_characters.h"
#include "rules/tuner_value.h"

namespace kesa {

namespace {

constexpr int64_t kPilotFrequencyHz = 19000;
constexpr int64_t kProgrammeIdentification = 6099;
/* The station name is one programme service name of 8 characters, whatever more a control
 * may take (some take several, which receivers show in turn). */
constexpr std::size_t kStationNameCharacters = 8;

int32_t preemphasis_item(unsigned microseconds) {
    return microseconds == 75 ? V4L2_PREEMPHASIS_75_uS : V4L2_PREEMPHASIS_50_uS;
}

bool has_rds(const v4l2_modulator &modulator) {
    return (modulator.capability & V4L2_TUNER_CAP_RDS) != 0;
}

} // namespace

ModulatorChip::ModulatorChip(ModulatorNode node, std::optional<int64_t> charger_power_level,
                             std::string driver)
    : node_(std::move(node)), charger_power_level_(charger_power_level),
      driver_(std::move(driver)) {}

void ModulatorChip::claim() {
    lock_node(LOCK_EX);
}

bool ModulatorChip::claim_now() {
    return lock_node(LOCK_EX | LOCK_NB);
}

/* flock, repeated when a signal interrupts it. */
bool ModulatorChip::lock_node(int operation) {
    int locked = 0;
    do {
        locked = flock(node_.fd(), operation);
    } while (locked < 0 && errno == EINTR);
    return locked == 0;
}

ChipStart ModulatorChip::start() {
    v4l2_modulator modulator{};
    if (!read_device(modulator)) {
        return ChipStart::device_failed;
    }
    if (mute_when_taken_) {
        mute_if_on_air();
    }
    range_ = ModulatorRange{modulator.rangelow, modulator.rangehigh,
                            (modulator.capability & V4L2_TUNER_CAP_LOW) != 0};
    sends_rds_ = has_rds(modulator) && (controls_.find(ModulatorControl::station_name) != nullptr ||
                                        controls_.find(ModulatorControl::radio_text) != nullptr);
    program_fixed_settings(modulator);
    started_ = true;
    if (on_started_) {
        on_started_();
    }
    return ChipStart::ready;
}

/* The modulator, its frequency (read only to know that the node tunes) and the controls; all
 * that the transmitter cannot do without is reported when missing. */
bool ModulatorChip::read_device(v4l2_modulator &modulator) {
    if (!read_modulator(modulator)) {
        report::system_error(text::kModulatorNotRead);
        return false;
    }
    uint32_t frequency = 0;
    if (!node_.get_frequency(frequency)) {
        report::system_error(text::kModulatorFrequencyNotRead);
        return false;
    }
    controls_.discover(node_);
    if (controls_.find(ModulatorControl::mute) == nullptr) {
        report::line(text::kNoMuteControl);
        return false;
    }
    return true;
}

/* A mute that cannot be read is taken as off: muting does no harm. */
void ModulatorChip::mute_if_on_air() {
    int32_t muted = 0;
    if (!node_.get_control(ModulatorControls::id(ModulatorControl::mute), muted) || muted == 0) {
        set_mute(true);
    }
}

/* A modulator that answers only once it transmits is switched to it (in stereo) and read
 * again; errno tells why when it still cannot be read. */
bool ModulatorChip::read_modulator(v4l2_modulator &modulator) {
    if (node_.get_modulator(modulator)) {
        return true;
    }
    if (errno != EPERM) {
        return false;
    }
    v4l2_modulator transmit{};
    transmit.index = 0;
    transmit.txsubchans = V4L2_TUNER_SUB_STEREO;
    if (!node_.set_modulator(transmit)) {
        return false;
    }
    return node_.get_modulator(modulator);
}

/* Stereo, and RDS where the modulator has it; the pilot and the programme identification. */
void ModulatorChip::program_fixed_settings(v4l2_modulator &modulator) {
    modulator.txsubchans = V4L2_TUNER_SUB_STEREO | (has_rds(modulator) ? V4L2_TUNER_SUB_RDS : 0);
    if (!node_.set_modulator(modulator)) {
        report::system_error(text::kModulatorNotSet);
    }
    set_optional(ModulatorControl::pilot, 1, text::kPilotNotSet);
    set_optional(ModulatorControl::pilot_frequency, kPilotFrequencyHz, text::kPilotFrequencyNotSet);
    set_optional(ModulatorControl::programme_id, kProgrammeIdentification, text::kRdsPiNotSet);
}

std::optional<Band> ModulatorChip::apply_region(const RegionPlan &plan) {
    set_optional(ModulatorControl::preemphasis, preemphasis_item(plan.preemphasis),
                 text::kPreemphasisNotSet);
    band_ = band_within(Band{plan.freq_min, plan.freq_max, plan.freq_step}, range_);
    if (!band_) {
        report::warning(text::kRangeOutsideTheBand, plan.freq_min, plan.freq_max);
    }
    return band_;
}

void ModulatorChip::set_mute(bool mute) {
    if (!node_.set_control(ModulatorControls::id(ModulatorControl::mute), mute ? 1 : 0)) {
        report::system_error(text::kMuteNotToggled);
    }
}

Result ModulatorChip::tune(uint32_t khz) {
    uint32_t asked = tuner_value(khz, range_.low_unit);
    uint32_t tuned = 0;
    if (!node_.set_frequency(asked) || !node_.get_frequency(tuned)) {
        report::system_error(text::kFrequencyNotSet);
        return Result::failed;
    }
    if (tuned != asked && tuned != 0) {
        report::warning(text::kFrequencyClamped, tuned, asked);
        return Result::rejected;
    }
    return Result::done;
}

std::optional<unsigned> ModulatorChip::apply_power_level(bool charger_connected) {
    const v4l2_query_ext_ctrl *power = controls_.find(ModulatorControl::power);
    if (power == nullptr) {
        return 0u;
    }
    const PowerRange range = transmitted_power_range(driver_, *power);
    int64_t level =
        std::clamp(static_cast<int64_t>(power->default_value), range.lowest, range.highest);
    if (charger_connected) {
        level = charger_power_level_.value_or(level - (range.highest - range.lowest) / 10);
    }
    level = std::clamp(level, range.lowest, range.highest);
    if (!node_.set_control(power->id, static_cast<int32_t>(level))) {
        report::warning(text::kPowerNotSet, g_strerror(errno));
        return std::nullopt;
    }
    return static_cast<unsigned>(level);
}

Result ModulatorChip::write_rds_station_name(std::string_view name) {
    return write_text(ModulatorControl::station_name, name, kStationNameCharacters,
                      text::kStationNameNotSet);
}

Result ModulatorChip::write_rds_text(std::string_view text) {
    return write_text(ModulatorControl::radio_text, text, std::string_view::npos,
                      text::kRdsTextNotSet);
}

std::size_t ModulatorChip::rds_text_length(std::string_view text) const {
    return rds_character_count(text);
}

/* A text the modulator has no control for is skipped: start-up said so. */
Result ModulatorChip::write_text(ModulatorControl control, std::string_view text,
                                 std::size_t characters, const char *message) {
    const v4l2_query_ext_ctrl *found = controls_.find(control);
    if (found == nullptr) {
        return Result::done;
    }
    TextRule rule{static_cast<uint32_t>(std::max<int64_t>(found->minimum, 0)),
                  static_cast<uint32_t>(std::max<int64_t>(found->maximum, 0)),
                  static_cast<uint32_t>(found->step)};
    if (!node_.set_string_control(found->id, fitted_rds_text(text, rule, characters))) {
        report::system_error(message);
        return Result::failed;
    }
    return Result::done;
}

/* A setting the modulator lacks was reported at start; one it refuses is reported and
 * changes nothing else. */
void ModulatorChip::set_optional(ModulatorControl control, int64_t value, const char *message) {
    const v4l2_query_ext_ctrl *found = controls_.find(control);
    if (found == nullptr) {
        return;
    }
    if (!node_.set_control(found->id, static_cast<int32_t>(value))) {
        report::system_error(message);
    }
}

} // namespace kesa
