/*
 * Keeps, for each control the daemon uses, the driver's description as discover() found it; a
 * constant table ties each control to its V4L2 id and to the name used when it is reported
 * lacking.
 */
#include "drivers/v4l2/modulator_controls.h"

#include "report/report.h"

namespace kesa {

namespace {

struct ControlEntry {
    ModulatorControl control;
    uint32_t id;
    const char *name; /* in the line that reports it lacking */
};

// Sized by the count, so an entry left out would be zero-filled as mute in the last slot and fail
// the order check below.
constexpr ControlEntry kControls[kModulatorControlCount] = {
    {ModulatorControl::mute, V4L2_CID_AUDIO_MUTE, "mute"},
    {ModulatorControl::station_name, V4L2_CID_RDS_TX_PS_NAME, "RDS station name"},
    {ModulatorControl::radio_text, V4L2_CID_RDS_TX_RADIO_TEXT, "RDS radio text"},
    {ModulatorControl::programme_id, V4L2_CID_RDS_TX_PI, "RDS programme identification"},
    {ModulatorControl::pilot, V4L2_CID_PILOT_TONE_ENABLED, "pilot tone"},
    {ModulatorControl::pilot_frequency, V4L2_CID_PILOT_TONE_FREQUENCY, "pilot tone frequency"},
    {ModulatorControl::preemphasis, V4L2_CID_TUNE_PREEMPHASIS, "pre-emphasis"},
    {ModulatorControl::power, V4L2_CID_TUNE_POWER_LEVEL, "output power"},
};

constexpr size_t slot(ModulatorControl control) {
    return static_cast<size_t>(control);
}

/* The table is indexed by the enumeration. */
constexpr bool in_enumeration_order() {
    for (size_t index = 0; index < kModulatorControlCount; ++index) {
        if (slot(kControls[index].control) != index) {
            return false;
        }
    }
    return true;
}
// Slot n must hold control n, so that slot() indexes both this table and found_.
static_assert(in_enumeration_order(), "kControls lists the controls in their enumeration order");

} // namespace

void ModulatorControls::discover(const ModulatorNode &node) {
    for (const ControlEntry &entry : kControls) {
        // A later discover() replaces every earlier result.
        found_[slot(entry.control)] = node.query_control(entry.id);
        if (!found_[slot(entry.control)] && entry.control != ModulatorControl::mute) {
            report::warning(text::kModulatorControlLacking, entry.name);
        }
    }
}

const v4l2_query_ext_ctrl *ModulatorControls::find(ModulatorControl control) const {
    const std::optional<v4l2_query_ext_ctrl> &found = found_[slot(control)];
    // The pointer refers into found_ and stays valid while this object lives.
    return found ? &*found : nullptr;
}

uint32_t ModulatorControls::id(ModulatorControl control) {
    // Comes from the table, so it answers even for a control the node lacks.
    return kControls[slot(control)].id;
}

} // namespace kesa
