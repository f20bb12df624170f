/*
 * Wraps the ioctls on one V4L2 radio node: capabilities and names, the modulator, the frequency
 * and the controls. Every call goes through request(), which repeats interrupted calls, retries a
 * busy driver a bounded number of times and, when the device reports it is gone, closes the
 * descriptor and tells the owner once; from then on each call fails with ENODEV without reaching
 * the kernel.
 */
#include "drivers/v4l2/modulator_node.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

#include <thread>

namespace kesa {

namespace {

/* A text field of the kernel's, which fills the whole field without a NUL when it is long. */
std::string field_text(const uint8_t *field, std::size_t size) {
    const char *text = reinterpret_cast<const char *>(field);
    // strnlen stops at the field's end when no NUL is there.
    return std::string(text, strnlen(text, size));
}

} // namespace

int ModulatorNode::request(unsigned long number, void *argument) const {
    if (gone_) {
        errno = ENODEV;
        return -1;
    }
    int result = 0;
    for (int attempt = 1;; ++attempt) {
        do {
            result = ioctl(fd_.get(), number, argument);
        } while (result < 0 && errno == EINTR);
        // EINTR is repeated without limit; EBUSY is retried after kBusyPause until kBusyAttempts
        // calls have been made; any other error ends the loop at once.
        if (result == 0 || errno != EBUSY || attempt == kBusyAttempts) {
            break;
        }
        std::this_thread::sleep_for(kBusyPause);
    }
    if (result < 0 && errno == ENODEV) {
        // Only the first ENODEV gets here, because gone_ turns every later call back before the
        // ioctl.
        let_go();
    }
    return result;
}

/* The owner learns of it with errno still ENODEV, for the failure it is about to report. */
void ModulatorNode::let_go() const {
    // gone_ is set before the callback, so that requests made from inside it fail at once.
    gone_ = true;
    fd_.reset();
    if (on_gone_) {
        on_gone_();
    }
    // Closing the descriptor or running the callback may have changed errno.
    errno = ENODEV;
}

bool ModulatorNode::query_capabilities(uint32_t &capabilities) const {
    v4l2_capability capability{};
    if (request(VIDIOC_QUERYCAP, &capability) < 0) {
        return false;
    }
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone rather than the whole
    // device.
    capabilities = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                         : capability.capabilities;
    return true;
}

bool ModulatorNode::query_names(std::string &driver, std::string &card) const {
    v4l2_capability capability{};
    if (request(VIDIOC_QUERYCAP, &capability) < 0) {
        return false;
    }
    driver = field_text(capability.driver, sizeof capability.driver);
    card = field_text(capability.card, sizeof capability.card);
    return true;
}

bool ModulatorNode::get_modulator(v4l2_modulator &modulator) const {
    modulator = v4l2_modulator{};
    modulator.index = 0;
    return request(VIDIOC_G_MODULATOR, &modulator) == 0;
}

bool ModulatorNode::set_modulator(const v4l2_modulator &modulator) const {
    // The ioctl takes a writable argument, so a copy is passed.
    v4l2_modulator copy = modulator;
    return request(VIDIOC_S_MODULATOR, &copy) == 0;
}

bool ModulatorNode::get_frequency(uint32_t &units) const {
    v4l2_frequency frequency{};
    frequency.tuner = 0;
    frequency.type = V4L2_TUNER_RADIO;
    if (request(VIDIOC_G_FREQUENCY, &frequency) < 0) {
        return false;
    }
    units = frequency.frequency;
    return true;
}

bool ModulatorNode::set_frequency(uint32_t units) const {
    v4l2_frequency frequency{};
    frequency.tuner = 0;
    frequency.type = V4L2_TUNER_RADIO;
    frequency.frequency = units;
    return request(VIDIOC_S_FREQUENCY, &frequency) == 0;
}

std::optional<v4l2_query_ext_ctrl> ModulatorNode::query_control(uint32_t id) const {
    v4l2_query_ext_ctrl control{};
    control.id = id;
    if (request(VIDIOC_QUERY_EXT_CTRL, &control) < 0 ||
        (control.flags & V4L2_CTRL_FLAG_DISABLED) != 0) {
        // A control the driver reports disabled counts as lacking, like one it does not know.
        return std::nullopt;
    }
    return control;
}

bool ModulatorNode::get_control(uint32_t id, int32_t &value) const {
    v4l2_control control{};
    control.id = id;
    if (request(VIDIOC_G_CTRL, &control) < 0) {
        return false;
    }
    value = control.value;
    return true;
}

/* S_CTRL serves the user class only; the controls of other classes go through S_EXT_CTRLS. */
bool ModulatorNode::set_control(uint32_t id, int32_t value) const {
    if (V4L2_CTRL_ID2CLASS(id) == V4L2_CTRL_CLASS_USER) {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        return request(VIDIOC_S_CTRL, &control) == 0;
    }
    v4l2_ext_control control{};
    control.id = id;
    control.value = value;
    return set_extended(control);
}

bool ModulatorNode::set_string_control(uint32_t id, std::string_view text) const {
    // The copy gives the driver a NUL-terminated buffer, and size counts that NUL.
    std::string value(text);
    v4l2_ext_control control{};
    control.id = id;
    control.size = static_cast<uint32_t>(value.size() + 1);
    control.string = value.data();
    return set_extended(control);
}

bool ModulatorNode::set_extended(v4l2_ext_control &control) const {
    v4l2_ext_controls controls{};
    // The control class is taken from the id itself.
    controls.which = V4L2_CTRL_ID2WHICH(control.id);
    controls.count = 1;
    controls.controls = &control;
    return request(VIDIOC_S_EXT_CTRLS, &controls) == 0;
}

} // namespace kesa
