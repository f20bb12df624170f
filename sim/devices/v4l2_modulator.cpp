#include "v4l2_modulator.h"

#include "testbed.h"

#include <umockdev.h>
#include "v4l2_fm_tx_controls.h"
#include "v4l2_modulator_requests.h"

#include <linux/videodev2.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace sim {

struct V4l2Modulator::Shared {
    Shared(const ShapeDescription &shape, V4l2ControlSet controls)
        : state(shape, std::move(controls)) {}
    ~Shared() {
        if (owner != nullptr)
            g_object_unref(owner);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    mutable std::mutex mutex;
    ModulatorState state;
    // The descriptor that has the node, for a shape that allows one open at a time.
    UMockdevIoctlClient *owner = nullptr;
};

namespace {

// A character node of the misc major with the minor no driver registers: the kernel answers
// its open with ENODEV, as it answers the open of a radio node whose device is gone.
constexpr unsigned kMiscMajor = 10;
constexpr unsigned kUnregisteredMinor = 255;

constexpr int kVideo4LinuxMajor = 81;
constexpr int kVideo4LinuxFirstRadioMinor = 64;

// The device numbers let V4L2 clients recognise the node: they look its major and minor up
// under /sys/dev/char.
std::string device_path(int index) {
    return "/sys/devices/virtual/video4linux/radio" + std::to_string(index);
}

std::string node_description(int index, const ShapeDescription &shape) {
    std::string name = "radio" + std::to_string(index);
    std::string minor = std::to_string(kVideo4LinuxFirstRadioMinor + index);
    return "P: /devices/virtual/video4linux/" + name + "\nN: " + name +
           "\nE: SUBSYSTEM=video4linux\nE: DEVNAME=/dev/" + name +
           "\nE: MAJOR=" + std::to_string(kVideo4LinuxMajor) + "\nE: MINOR=" + minor +
           "\nA: dev=" + std::to_string(kVideo4LinuxMajor) + ":" + minor +
           "\nA: name=" + shape.card + "\nA: index=0\n";
}

void replace_with_absent_device(const std::string &real_path) {
    if (unlink(real_path.c_str()) != 0 ||
        mknod(real_path.c_str(), S_IFCHR | 0666, makedev(kMiscMajor, kUnregisteredMinor)) != 0)
        throw std::runtime_error("sim: cannot replace " + real_path + ": " + std::strerror(errno));
}

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

std::vector<V4l2Control> shape_controls(const ShapeDescription &shape,
                                        const std::vector<std::uint32_t> &missing) {
    std::vector<V4l2Control> controls = shape.controls();
    std::erase_if(controls, [&](const V4l2Control &control) {
        return std::find(missing.begin(), missing.end(), control.id) != missing.end();
    });
    return controls;
}

// A descriptor opened while another one has the node of a single-open driver: the driver
// refuses its open with EBUSY; the emulation cannot refuse an open, so it refuses every request
// of that descriptor instead. The node is had by the descriptor whose request came first while
// no other had it, until that descriptor is closed.
bool refused_as_second_open(UMockdevIoctlClient *&owner, UMockdevIoctlClient *client) {
    if (owner == client)
        return false;
    if (owner != nullptr && umockdev_ioctl_client_get_connected(owner))
        return true;
    if (owner != nullptr)
        g_object_unref(owner);
    owner = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
    return false;
}

IoctlReply answer_unless_failing(ModulatorState &state, IoctlCall &call,
                                 V4l2RequestRecord &record) {
    if (state.vanished)
        return IoctlReply::failure(ENODEV);
    if (auto failure = state.request_failures.find(call.request());
        failure != state.request_failures.end())
        return IoctlReply::failure(failure->second);
    return answer_modulator_request(state, call, record);
}

} // namespace

ModulatorOptions ModulatorOptions::shaped(ModulatorShape shape) {
    const ShapeDescription &description = shape_description(shape);
    ModulatorOptions options;
    options.shape = shape;
    options.range_low_khz = description.range_low_khz;
    options.range_high_khz = description.range_high_khz;
    return options;
}

std::uint32_t V4l2Modulator::units_from_khz(std::uint32_t khz, bool low_units) {
    // 62.5 Hz is 1/16 kHz; 62.5 kHz is 125/2 kHz (rounded to the nearest unit).
    return low_units ? khz * 16 : (khz * 2 + 62) / 125;
}

std::shared_ptr<V4l2Modulator::Shared>
V4l2Modulator::make_shared_state(const ModulatorOptions &options) {
    const ShapeDescription &shape = shape_description(options.shape);
    auto shared = std::make_shared<Shared>(
        shape, V4l2ControlSet(shape_controls(shape, options.missing_controls)));
    ModulatorState &state = shared->state;
    state.low_units = options.low_units;
    state.range_low = units_from_khz(options.range_low_khz, options.low_units);
    state.range_high = units_from_khz(options.range_high_khz, options.low_units);
    state.frequency =
        shape.first_khz != 0 ? units_from_khz(shape.first_khz, options.low_units) : state.range_low;
    state.txsubchans = V4L2_TUNER_SUB_MONO;
    state.busy = shape.busy_now_and_then && options.busy_now_and_then;
    state.busy_draws.seed(options.busy_seed);
    for (const ControlFailure &failure : options.failing_controls)
        state.control_failures[failure.id] = failure.error;
    return shared;
}

V4l2Modulator::V4l2Modulator(Testbed &testbed, int index, ModulatorOptions options)
    : testbed_(testbed), options_(std::move(options)), syspath_(device_path(index)),
      devnode_("/dev/radio" + std::to_string(index)), serial_(next_serial()),
      shared_(make_shared_state(options_)),
      handler_(testbed, {devnode_},
               [shared = shared_](IoctlCall &call) { return handle(*shared, call); }) {
    /* Added once its requests are answered: adding announces it, and a process that follows
     * the class opens it at once. */
    testbed.add_from_string(node_description(index, shape_description(options_.shape)));
}

IoctlReply V4l2Modulator::handle(Shared &shared, IoctlCall &call) {
    std::lock_guard lock(shared.mutex);
    ModulatorState &state = shared.state;
    V4l2RequestRecord &record = state.requests.emplace_back();
    record.request = call.request();
    if (state.shape.single_open && refused_as_second_open(shared.owner, call.client())) {
        record.error = EBUSY;
        return IoctlReply::failure(EBUSY);
    }
    try {
        IoctlReply reply = answer_unless_failing(state, call, record);
        record.error = reply.error;
        return reply;
    } catch (...) {
        // The handler fails the request with EFAULT: an argument or string out of reach.
        record.error = EFAULT;
        throw;
    }
}

void V4l2Modulator::fail_request(unsigned long request, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.request_failures[request] = error;
}

void V4l2Modulator::fail_control(std::uint32_t id, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.control_failures[id] = error;
}

void V4l2Modulator::clear_failures() {
    std::lock_guard lock(shared_->mutex);
    shared_->state.request_failures.clear();
    shared_->state.control_failures.clear();
}

void V4l2Modulator::vanish() {
    std::lock_guard lock(shared_->mutex);
    shared_->state.vanished = true;
    replace_with_absent_device(testbed_.real_path(devnode_));
}

void V4l2Modulator::unplug() {
    if (unplugged_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->state.vanished = true;
    }
    umockdev_testbed_uevent(testbed_.get(), syspath_.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_.get(), syspath_.c_str());
    unplugged_ = true;
}

std::uint32_t V4l2Modulator::frequency() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.frequency;
}

std::uint32_t V4l2Modulator::txsubchans() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.txsubchans;
}

namespace {

std::int64_t number(const ModulatorState &state, std::uint32_t id) {
    return std::get<std::int64_t>(state.controls.value(id));
}

bool has_power_control(const ModulatorState &state) {
    return state.controls.find(V4L2_CID_TUNE_POWER_LEVEL) != nullptr;
}

// A carrier goes out: switched to transmit where the shape needs it, not at power 0, and not
// powered down by the mute.
bool carrier_out(const ModulatorState &state) {
    if (state.shape.transmits_after_set_modulator && !state.transmitting)
        return false;
    if (state.shape.mute == MuteRule::power_down && number(state, V4L2_CID_AUDIO_MUTE) != 0)
        return false;
    return !has_power_control(state) || number(state, V4L2_CID_TUNE_POWER_LEVEL) != 0;
}

} // namespace

bool V4l2Modulator::on_air() const {
    std::lock_guard lock(shared_->mutex);
    const ModulatorState &state = shared_->state;
    return carrier_out(state) && number(state, V4L2_CID_AUDIO_MUTE) == 0;
}

std::optional<std::int64_t> V4l2Modulator::transmitted_power() const {
    std::lock_guard lock(shared_->mutex);
    const ModulatorState &state = shared_->state;
    if (!has_power_control(state))
        return std::nullopt;
    if (!carrier_out(state))
        return 0;
    return std::max(number(state, V4L2_CID_TUNE_POWER_LEVEL), state.shape.power_floor);
}

std::int64_t V4l2Modulator::value(std::uint32_t id) const {
    std::lock_guard lock(shared_->mutex);
    return std::get<std::int64_t>(shared_->state.controls.value(id));
}

std::string V4l2Modulator::text(std::uint32_t id) const {
    std::lock_guard lock(shared_->mutex);
    return std::get<std::string>(shared_->state.controls.value(id));
}

std::vector<V4l2RequestRecord> V4l2Modulator::requests() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.requests;
}

void V4l2Modulator::clear_requests() {
    std::lock_guard lock(shared_->mutex);
    shared_->state.requests.clear();
}

} // namespace sim
