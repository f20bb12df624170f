/*
 * Emulates a radio device node. The constructor adds a udev record for /dev/radio<index> to the
 * testbed and attaches an IoctlHandler whose function answers each request from a State shared
 * with the test's accessors. handle() runs on the handler's thread: it records the request,
 * applies any injected failure, then dispatches on the request number. Every accessor takes the
 * same mutex to read or change the state.
 */
#include "radio_node.h"

#include "radio_record.h"
#include "testbed.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

namespace sim {

// Held through a shared_ptr that the handler's lambda also copies, so the state stays alive as
// long as that function object does. Every field is guarded by `mutex`.
struct RadioNode::State {
    mutable std::mutex mutex;
    std::uint32_t tuner_flags = 0;
    // One errno per request number; a later fail_request() for the same number replaces the
    // earlier one.
    std::map<unsigned long, int> failures;
    std::vector<RadioRequest> requests;
    std::optional<std::uint32_t> frequency;
    std::vector<std::int32_t> mute_values;
};

namespace {

std::string node_description(int index) {
    std::string name = "radio" + std::to_string(index);
    return "P: /devices/virtual/video4linux/" + name + "\nN: " + name +
           "\nE: SUBSYSTEM=video4linux\nE: DEVNAME=/dev/" + name + "\n";
}

std::string add_node(Testbed &testbed, int index) {
    testbed.add_from_string(node_description(index));
    return "/dev/radio" + std::to_string(index);
}

} // namespace

// Members are built in declaration order: devnode_ is set by add_node() before handler_ is given
// it, and state_ exists before the lambda copies it.
RadioNode::RadioNode(Testbed &testbed, int index)
    : devnode_(add_node(testbed, index)), state_(std::make_shared<State>()),
      handler_(testbed, {devnode_},
               [state = state_](IoctlCall &call) { return handle(*state, call); }) {}

IoctlReply RadioNode::handle(State &state, IoctlCall &call) {
    std::lock_guard lock(state.mutex);
    std::span<const std::uint8_t> bytes = call.argument();
    // The request is recorded before the failure check, so failed requests also appear. The
    // reference stays valid because nothing else is appended while the lock is held.
    RadioRequest &record =
        state.requests.emplace_back(call.request(), std::vector(bytes.begin(), bytes.end()), 0);
    // An injected failure wins over normal handling. For example, after fail_request(kVidiocSFreq,
    // EIO), a VIDIOCSFREQ is recorded with error EIO and last_frequency() does not change.
    if (auto failure = state.failures.find(call.request()); failure != state.failures.end()) {
        record.error = failure->second;
        return IoctlReply::failure(failure->second);
    }
    switch (call.request()) {
    case kVidiocGTuner:
        // Only the flags field of the caller's record is overwritten; its other bytes go back as
        // the caller sent them.
        call.store(state.tuner_flags, offsetof(video_tuner_record, flags));
        return IoctlReply::success();
    case kVidiocSTuner:
        return IoctlReply::success();
    case kVidiocSFreq:
        // Reads the first four bytes of the argument.
        state.frequency = call.load<std::uint32_t>();
        return IoctlReply::success();
    case kVidiocSCtrl: {
        v4l2_control_record control = call.load<v4l2_control_record>();
        if (control.id == kV4l2CidAudioMute) {
            state.mute_values.push_back(control.value);
            return IoctlReply::success();
        }
        std::fprintf(stderr, "sim: %s: no control 0x%x\n", call.devnode().c_str(), control.id);
        record.error = EINVAL;
        return IoctlReply::failure(EINVAL);
    }
    default:
        std::fprintf(stderr, "sim: %s: unknown request 0x%lx\n", call.devnode().c_str(),
                     call.request());
        record.error = ENOTTY;
        return IoctlReply::failure(ENOTTY);
    }
}

void RadioNode::set_tuner_flags(std::uint32_t flags) {
    std::lock_guard lock(state_->mutex);
    state_->tuner_flags = flags;
}

void RadioNode::fail_request(unsigned long request, int error) {
    std::lock_guard lock(state_->mutex);
    state_->failures[request] = error;
}

void RadioNode::clear_failures() {
    std::lock_guard lock(state_->mutex);
    state_->failures.clear();
}

std::vector<RadioRequest> RadioNode::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, so the test gets a consistent snapshot while the
    // handler keeps appending.
    return state_->requests;
}

void RadioNode::clear_requests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

std::optional<std::uint32_t> RadioNode::last_frequency() const {
    std::lock_guard lock(state_->mutex);
    return state_->frequency;
}

std::vector<std::int32_t> RadioNode::mute_values() const {
    std::lock_guard lock(state_->mutex);
    return state_->mute_values;
}

} // namespace sim
