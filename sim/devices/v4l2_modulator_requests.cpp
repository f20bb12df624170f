#include "v4l2_modulator_requests.h"

#include "v4l2_ext_controls.h"

#include <linux/version.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace sim {

namespace {

constexpr std::uint32_t kDeviceCaps = V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT;
constexpr std::uint32_t kAudioSubchannels =
    V4L2_TUNER_SUB_MONO | V4L2_TUNER_SUB_STEREO | V4L2_TUNER_SUB_RDS;

// Fills a fixed-size text field of a request's struct, NUL-terminated and zero-padded.
void copy_text(void *field, std::size_t size, const std::string &text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

IoctlReply capabilities(IoctlCall &call) {
    v4l2_capability capability{};
    copy_text(capability.driver, sizeof capability.driver, "kesa-sim-fmtx");
    copy_text(capability.card, sizeof capability.card, kModulatorCardName);
    copy_text(capability.bus_info, sizeof capability.bus_info, "platform:kesa-sim-fmtx");
    capability.version = KERNEL_VERSION(6, 1, 0);
    capability.device_caps = kDeviceCaps;
    capability.capabilities = kDeviceCaps | V4L2_CAP_DEVICE_CAPS;
    call.store(capability);
    return IoctlReply::success();
}

IoctlReply get_modulator(const ModulatorState &state, IoctlCall &call) {
    v4l2_modulator modulator = call.load<v4l2_modulator>();
    if (modulator.index != 0)
        return IoctlReply::failure(EINVAL);
    modulator = {};
    copy_text(modulator.name, sizeof modulator.name, "FM Modulator");
    modulator.capability = V4L2_TUNER_CAP_STEREO | V4L2_TUNER_CAP_RDS |
                           V4L2_TUNER_CAP_RDS_CONTROLS |
                           (state.low_units ? V4L2_TUNER_CAP_LOW : 0u);
    modulator.rangelow = state.range_low;
    modulator.rangehigh = state.range_high;
    modulator.txsubchans = state.txsubchans;
    modulator.type = V4L2_TUNER_RADIO;
    call.store(modulator);
    return IoctlReply::success();
}

// Sub-carriers the modulator cannot encode (a second language) are refused; without a mono or
// stereo choice it falls back to mono.
IoctlReply set_modulator(ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_modulator modulator = call.load<v4l2_modulator>();
    record.txsubchans = modulator.txsubchans;
    if (modulator.index != 0 || (modulator.txsubchans & ~kAudioSubchannels) != 0)
        return IoctlReply::failure(EINVAL);
    std::uint32_t audio = modulator.txsubchans & (V4L2_TUNER_SUB_MONO | V4L2_TUNER_SUB_STEREO);
    state.txsubchans = modulator.txsubchans | (audio == 0 ? V4L2_TUNER_SUB_MONO : 0u);
    return IoctlReply::success();
}

IoctlReply get_frequency(const ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_frequency frequency = call.load<v4l2_frequency>();
    if (frequency.tuner != 0)
        return IoctlReply::failure(EINVAL);
    frequency.type = V4L2_TUNER_RADIO;
    frequency.frequency = state.frequency;
    record.frequency = state.frequency;
    call.store(frequency);
    return IoctlReply::success();
}

IoctlReply set_frequency(ModulatorState &state, IoctlCall &call, V4l2RequestRecord &record) {
    v4l2_frequency frequency = call.load<v4l2_frequency>();
    record.frequency = frequency.frequency;
    if (frequency.tuner != 0 || frequency.type != V4L2_TUNER_RADIO)
        return IoctlReply::failure(EINVAL);
    state.frequency = std::clamp(frequency.frequency, state.range_low, state.range_high);
    return IoctlReply::success();
}

template <class Query> void describe(const V4l2Control &control, Query &query) {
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
    if (control == nullptr || control->type != V4L2_CTRL_TYPE_MENU ||
        item.index < control->minimum || item.index > control->maximum ||
        item.index >= control->menu.size() || control->menu[item.index].empty())
        return IoctlReply::failure(EINVAL);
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
    NumberAdjustment number = adjust_number(*control, single.value);
    if (number.error != 0)
        return IoctlReply::failure(number.error);
    if (auto failure = state.control_failures.find(single.id);
        failure != state.control_failures.end())
        return IoctlReply::failure(failure->second);
    state.controls.store(single.id, number.value);
    return IoctlReply::success();
}

} // namespace

IoctlReply answer_modulator_request(ModulatorState &state, IoctlCall &call,
                                    V4l2RequestRecord &record) {
    switch (call.request()) {
    case VIDIOC_QUERYCAP:
        return capabilities(call);
    case VIDIOC_G_MODULATOR:
        return get_modulator(state, call);
    case VIDIOC_S_MODULATOR:
        return set_modulator(state, call, record);
    case VIDIOC_G_FREQUENCY:
        return get_frequency(state, call, record);
    case VIDIOC_S_FREQUENCY:
        return set_frequency(state, call, record);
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
        return answer_ext_controls(state.controls, state.control_failures, call, record);
    default:
        // V4L2 clients probe for many requests a radio node lacks; ENOTTY is the normal answer.
        return IoctlReply::failure(ENOTTY);
    }
}

} // namespace sim
