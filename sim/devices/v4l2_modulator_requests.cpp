/*
 * Answers each ioctl on the emulated radio node. It dispatches on the request code to one handler
 * per VIDIOC_ request, and every handler reads or changes the ModulatorState the caller holds
 * locked. Before dispatch, a pseudo-random draw may answer EBUSY to requests that reach the chip.
 * Handlers copy the caller's struct in with call.load, check it, and write a zeroed, refilled
 * struct back with call.store once the checks pass. Along the way they note in the record the ids,
 * values and frequencies the caller asked for.
 */
#include "v4l2_modulator_requests.h"

#include "v4l2_ext_controls.h"
#include "v4l2_modulator.h"

#include <linux/version.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cerrno>
#include <cstring>
#include <string>

namespace sim {

namespace {

// Every sub-carrier bit S_MODULATOR accepts; any other bit in txsubchans, such as a
// second-language one, is refused with EINVAL before the shape's rule is consulted.
constexpr std::uint32_t kAudioSubchannels =
    V4L2_TUNER_SUB_MONO | V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS;
constexpr std::uint32_t kMonoStereo = V4L2_TUNER_SUB_MONO | V4L2_TUNER_SUB_STEREO;

// Fills a fixed-size text field of a request's struct, NUL-terminated and zero-padded.
void copy_text(void *field, std::size_t size, const std::string &text) {
    // Clearing first zero-pads the field, and at most size - 1 bytes are copied so the last byte
    // stays NUL: a 20-character name in a 16-byte field keeps its first 15 characters.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Shapes keep band edges in kHz; converting them with the state's unit choice lets them compare
// directly with frequencies held in device units.
std::uint32_t units_of(const ModulatorState &state, std::uint32_t khz) {
    return V4l2Modulator::units_from_khz(khz, state.low_units);
}

// The controls a chip refuses with EPERM until it transmits.
constexpr std::uint32_t kTransmitControls[] = {V4L2_CID_TUNE_POWER_LEVEL,
                                               V4L2_CID_TUNE_PREEMPHASIS};

// Requests that a polled chip can be too busy for; those the control framework answers from
// what it keeps (capabilities, control descriptions) never are.
bool reaches_chip(unsigned long request) {
    switch (request) {
    case VIDIOC_G_MODULATOR:
    case VIDIOC_S_MODULATOR:
    case VIDIOC_G_FREQUENCY:
    case VIDIOC_S_FREQUENCY:
    case VIDIOC_S_CTRL:
    case VIDIOC_S_EXT_CTRLS:
        return true;
    default:
        return false;
    }
}

// One in four, never three in a row: the chip is busy only for a moment.
bool busy_now(ModulatorState &state, unsigned long request) {
    if (!state.busy || !reaches_chip(request))
        return false;
    // Because && stops early, a number is drawn from busy_draws only while busy_run is below 2, so
    // a seed's sequence depends on this rule too. Trace: busy, busy, then a forced non-busy answer
    // that resets the run to 0.
    bool busy = state.busy_run < 2 && state.busy_draws() % 4 == 0;
    state.busy_run = busy ? state.busy_run + 1 : 0;
    return busy;
}

// The failures chosen by the test, and those of a chip that does not transmit yet.
std::map<std::uint32_t, int> effective_failures(const ModulatorState &state) {
    // emplace leaves an existing key alone, so an errno the test chose for a transmit control wins
    // over EPERM. EPERM applies only until S_MODULATOR switches such a shape to transmit.
    std::map<std::uint32_t, int> failures = state.control_failures;
    if (state.shape.transmits_after_set_modulator && !state.transmitting) {
        for (std::uint32_t id : kTransmitControls)
            failures.emplace(id, EPERM);
    }
    return failures;
}

IoctlReply capabilities(const ModulatorState &state, IoctlCall &call) {
    const ShapeDescription &shape = state.shape;
    v4l2_capability capability{};
    copy_text(capability.driver, sizeof capability.driver, shape.driver);
    copy_text(capability.card, sizeof capability.card, shape.card);
    copy_text(capability.bus_info, sizeof capability.bus_info, shape.bus_info);
    capability.version = KERNEL_VERSION(6, 1, 0);
    capability.device_caps = shape.device_caps;
    // capabilities covers the whole device, so it also carries the caps of the device's other
    // nodes, plus V4L2_CAP_DEVICE_CAPS, which marks device_caps as valid for this node.
    capability.capabilities = shape.device_caps | shape.other_node_caps | V4L2_CAP_DEVICE_CAPS;
    call.store(capability);
    return IoctlReply::success();
}

IoctlReply get_modulator(const ModulatorState &state, IoctlCall &call) {
    // Only the index is read from the caller's struct; it is then zeroed so that reserved fields
    // go back as zero.
    v4l2_modulator modulator = call.load<v4l2_modulator>();
    if (modulator.index != 0)
        return IoctlReply::failure(EINVAL);
    // A client of such a shape must call S_MODULATOR before it can read the modulator.
    if (state.shape.transmits_after_set_modulator && !state.transmitting)
        return IoctlReply::failure(EPERM);
    modulator = {};
    copy_text(modulator.name, sizeof modulator.name, "FM Modulator");
    // CAP_LOW follows the state's units rather than the shape's flags, so the reported range
    // matches how the state holds frequencies.
    modulator.capability = state.shape.tuner_capability & ~V4L2_TUNER_CAP_LOW;
    modulator.capability |= state.low_units ? V4L2_TUNER_CAP_LOW : 0u;
    modulator.rangelow = state.range_low;
    modulator.rangehigh = state.range_high;
    modulator.txsubchans = state.txsubchans;
    modulator.type = V4L2_TUNER_RADIO;
    call.store(modulator);
    return IoctlReply::success();
}

// The sub-carriers modulated for what was asked, by the shape's rule; nothing when refused.
std::optional<std::uint32_t> subchannels_for(SubchannelRule rule, std::uint32_t asked) {
    // Asking only RDS gives RDS|MONO under mono_unless_chosen and EINVAL under
    // mono_or_stereo_required. Under exactly_stereo, STEREO|RDS becomes MONO, since only STEREO
    // alone counts. Under stereo_bit, MONO|STEREO gives STEREO and RDS is kept.
    std::uint32_t audio = asked & kMonoStereo;
    switch (rule) {
    case SubchannelRule::mono_unless_chosen:
        return asked | (audio == 0 ? V4L2_TUNER_SUB_MONO : 0u);
    case SubchannelRule::mono_or_stereo_required:
        if (audio == 0)
            return std::nullopt;
        return asked;
    case SubchannelRule::exactly_stereo:
        return asked == V4L2_TUNER_SUB_STEREO ? V4L2_TUNER_SUB_STEREO : V4L2_TUNER_SUB_MONO;
    case SubchannelRule::any_subset:
        return asked;
    case SubchannelRule::stereo_bit:
        return (asked & V4L2_TUNER_SUB_RDS) |
               ((asked & V4L2_TUNER_SUB_STEREO) != 0 ? V4L2_TUNER_SUB_STEREO : V4L2_TUNER_SUB_MONO);
    }
    return std::nullopt;
}

// Sub-carriers the modulator cannot encode (a second language) are refused; the rest as the
// shape's rule says. A chip that transmits only when told is switched to transmit.
IoctlReply set_modulator(ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_modulator modulator = call.load<v4l2_modulator>();
    // Recorded before any check, so a refused request still shows what it asked for.
    record.txsubchans = modulator.txsubchans;
    if (modulator.index != 0 || (modulator.txsubchans & ~kAudioSubchannels) != 0)
        return IoctlReply::failure(EINVAL);
    std::optional<std::uint32_t> modulated =
        subchannels_for(state.shape.subchannels, modulator.txsubchans);
    if (!modulated)
        return IoctlReply::failure(EINVAL);
    state.txsubchans = *modulated;
    // Set for every shape, but read only where transmits_after_set_modulator holds; a request that
    // failed its checks above leaves transmitting unchanged.
    state.transmitting = true;
    return IoctlReply::success();
}

IoctlReply get_frequency(const ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_frequency frequency = call.load<v4l2_frequency>();
    if (frequency.tuner != 0)
        return IoctlReply::failure(EINVAL);
    frequency.type = V4L2_TUNER_RADIO;
    bool reads_zero = state.shape.transmits_after_set_modulator && state.transmitting;
    frequency.frequency = reads_zero ? 0 : state.frequency;
    record.frequency = frequency.frequency;
    call.store(frequency);
    return IoctlReply::success();
}

// Clamped to the band the frequency lies in, or the nearest one; to the range without bands.
std::uint32_t clamp_to_band(const ModulatorState &state, std::uint32_t units) {
    // Without bands, this is just the range clamp. With bands, the range is ignored: each band
    // clamps the value, and the band that moves it least wins, with ties going to the earlier band
    // because the test is strict. With the vivid bands, 1800 kHz is 90 kHz above 520..1710 and 500
    // kHz below 2300..26100, so it becomes 1710 kHz.
    std::uint32_t best = std::clamp(units, state.range_low, state.range_high);
    std::uint32_t best_distance = UINT32_MAX;
    for (const FrequencyBand &band : state.shape.bands) {
        std::uint32_t clamped =
            std::clamp(units, units_of(state, band.low_khz), units_of(state, band.high_khz));
        std::uint32_t distance = clamped > units ? clamped - units : units - clamped;
        if (distance < best_distance) {
            best = clamped;
            best_distance = distance;
        }
    }
    return best;
}

IoctlReply set_frequency(ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_frequency frequency = call.load<v4l2_frequency>();
    record.frequency = frequency.frequency;
    if (frequency.tuner != 0 || frequency.type != V4L2_TUNER_RADIO)
        return IoctlReply::failure(EINVAL);
    std::uint32_t tuned = clamp_to_band(state, frequency.frequency);
    // A zero truncation keeps the clamped value; otherwise it is rounded down to a multiple of the
    // grain. With a grain of 800 units, 1,400,500 becomes 1,400,000.
    if (state.shape.truncation_khz != 0) {
        std::uint32_t grain = units_of(state, state.shape.truncation_khz);
        tuned = tuned / grain * grain;
    }
    state.frequency = tuned;
    return IoctlReply::success();
}

IoctlReply enumerate_bands(const ModulatorState &state, IoctlCall &call) {
    v4l2_frequency_band asked = call.load<v4l2_frequency_band>();
    const std::vector<FrequencyBand> &bands = state.shape.bands;
    // A shape without bands fails even index 0, so an enumerating client sees no bands.
    if (bands.empty() || asked.tuner != 0 || asked.index >= bands.size())
        return IoctlReply::failure(EINVAL);
    const FrequencyBand &band = bands[asked.index];
    v4l2_frequency_band answer{};
    answer.tuner = 0;
    answer.type = V4L2_TUNER_RADIO;
    answer.index = asked.index;
    answer.capability = state.shape.tuner_capability;
    answer.rangelow = units_of(state, band.low_khz);
    answer.rangehigh = units_of(state, band.high_khz);
    answer.modulation = band.modulation;
    call.store(answer);
    return IoctlReply::success();
}

template <class Query> void describe(const V4l2Control &control, Query &query) {
    // Zeroing clears reserved fields and any flags the caller passed. The casts narrow the 64-bit
    // bounds to v4l2_queryctrl's 32-bit fields and keep them whole in v4l2_query_ext_ctrl.
    query = {};
    query.id = control.id;
    query.type = control.type;
    copy_text(query.name, sizeof query.name, control.name);
    query.minimum = static_cast<decltype(query.minimum)>(control.minimum);
    query.maximum = static_cast<decltype(query.maximum)>(control.maximum);
    query.step = static_cast<decltype(query.step)>(control.step);
    query.default_value = static_cast<decltype(query.default_value)>(control.default_value);
    query.flags = control.flags();
}

template <class Query>
IoctlReply query_control(const ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    Query query = call.load<Query>();
    // A client enumerating controls may set flag bits such as V4L2_CTRL_FLAG_NEXT_CTRL, so only
    // the record gets the masked id. The lookup receives the raw id, and describe() writes back
    // the id of the control found.
    record.controls.push_back(query.id & V4L2_CTRL_ID_MASK);
    const V4l2Control *control = state.controls.query(query.id);
    if (control == nullptr)
        return IoctlReply::failure(EINVAL);
    describe(*control, query);
    if constexpr (std::is_same_v<Query, v4l2_query_ext_ctrl>) {
        query.elem_size = control->elem_size();
        query.elems = 1;
    }
    call.store(query);
    return IoctlReply::success();
}

IoctlReply query_menu(const ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_querymenu item = call.load<v4l2_querymenu>();
    record.controls.push_back(item.id);
    const V4l2Control *control = state.controls.find(item.id);
    // Refused cases: an unknown id, a control that is not a menu, an index outside
    // minimum..maximum or past the item list, and an item with an empty name, which is how a shape
    // hides a menu value.
    if (control == nullptr || control->type != V4L2_CTRL_TYPE_MENU ||
        item.index < control->minimum || item.index > control->maximum ||
        item.index >= control->menu.size() || control->menu[item.index].empty())
        return IoctlReply::failure(EINVAL);
    // Kept aside because the struct is zeroed before its name is filled.
    std::uint32_t id = item.id;
    std::uint32_t index = item.index;
    item = {};
    item.id = id;
    item.index = index;
    copy_text(item.name, sizeof item.name, control->menu[index]);
    call.store(item);
    return IoctlReply::success();
}

// G_CTRL and S_CTRL reach every control that holds a single number; strings need the
// extended requests, and a class control has no value.
int check_single(const V4l2Control *control) {
    if (control == nullptr || control->is_string())
        return EINVAL;
    return control->is_class() ? EACCES : 0;
}

IoctlReply get_control(const ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_control single = call.load<v4l2_control>();
    record.controls.push_back(single.id);
    const V4l2Control *control = state.controls.find(single.id);
    if (int error = check_single(control); error != 0)
        return IoctlReply::failure(error);
    // check_single ruled out absent and string controls, so the variant holds a number, which is
    // narrowed to v4l2_control's 32 bits.
    single.value =
        static_cast<std::int32_t>(std::get<std::int64_t>(state.controls.value(single.id)));
    call.store(single);
    return IoctlReply::success();
}

IoctlReply set_control(ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_control single = call.load<v4l2_control>();
    record.controls.push_back(single.id);
    record.values.emplace_back(std::int64_t{single.value});
    const V4l2Control *control = state.controls.find(single.id);
    if (int error = check_single(control); error != 0)
        return IoctlReply::failure(error);
    // Range and step are checked before the failure map, so an invalid value gets adjust_number's
    // error even on a failing control. A failed set stores nothing.
    NumberAdjustment number = adjust_number(*control, single.value);
    if (number.error != 0)
        return IoctlReply::failure(number.error);
    std::map<std::uint32_t, int> failures = effective_failures(state);
    if (auto failure = failures.find(single.id); failure != failures.end())
        return IoctlReply::failure(failure->second);
    state.controls.store(single.id, number.value);
    return IoctlReply::success();
}

} // namespace

IoctlReply answer_modulator_request(ModulatorState &state, IoctlCall &call,
                                    V4l2RequestRecord &record) {
    // EBUSY is decided before the request is recognised, so it can come ahead of EINVAL or ENOTTY.
    if (busy_now(state, call.request()))
        return IoctlReply::failure(EBUSY);
    switch (call.request()) {
    case VIDIOC_QUERYCAP:
        return capabilities(state, call);
    case VIDIOC_G_MODULATOR:
        return get_modulator(state, call);
    case VIDIOC_S_MODULATOR:
        return set_modulator(state, call, record);
    case VIDIOC_G_FREQUENCY:
        return get_frequency(state, call, record);
    case VIDIOC_S_FREQUENCY:
        return set_frequency(state, call, record);
    case VIDIOC_ENUM_FREQ_BANDS:
        return enumerate_bands(state, call);
    case VIDIOC_QUERYCTRL:
        return query_control<v4l2_queryctrl>(state, call, record);
    case VIDIOC_QUERY_EXT_CTRL:
        return query_control<v4l2_query_ext_ctrl>(state, call, record);
    case VIDIOC_QUERYMENU:
        return query_menu(state, call, record);
    case VIDIOC_G_CTRL:
        return get_control(state, call, record);
    case VIDIOC_S_CTRL:
        return set_control(state, call, record);
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS:
        // The extended requests get the same failure map as S_CTRL, so transmit controls fail with
        // EPERM there too until the chip transmits.
        return answer_ext_controls(state.controls, effective_failures(state), call, record);
    default:
        // V4L2 clients probe for many requests a radio node lacks; ENOTTY is the normal answer.
        return IoctlReply::failure(ENOTTY);
    }
}

} // namespace sim
