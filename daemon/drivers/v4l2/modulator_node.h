/* A V4L2 radio node with an FM modulator: the requests the daemon makes of it, one function
 * each. Nothing is reported here; a failed request answers false with errno telling why. A
 * request answered EBUSY (a chip that a USB driver polls is busy for a moment now and then) is
 * tried again a few times, a few milliseconds apart, before it counts as failed. The
 * first request that fails with ENODEV (the device was unplugged) closes the descriptor at once,
 * so that the device is let go whoever still holds the node, and tells the owner; every later
 * request fails with ENODEV without reaching the driver. */
#ifndef KESA_MODULATOR_NODE_H
#define KESA_MODULATOR_NODE_H

#include <linux/videodev2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace kesa {

/* At most this many tries of a request answered EBUSY, this far apart: the main loop waits
 * for them, so they stay short. */
inline constexpr int kBusyAttempts = 5;
inline constexpr std::chrono::milliseconds kBusyPause{10};

class ModulatorNode {
  public:
    ModulatorNode(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    const std::string &path() const { return path_; }
    int fd() const { return fd_.get(); }
    /* A request failed with ENODEV: the device is gone, and its descriptor closed. */
    bool gone() const { return gone_; }
    /* Called once, inside the request that finds the device gone; nothing to stop being told. */
    void on_gone(std::function<void()> gone) { on_gone_ = std::move(gone); }

    /* The capabilities of this node (the device's own where the driver gives them). */
    bool query_capabilities(uint32_t &capabilities) const;
    /* The names the driver gives itself and the device ("vivid", "vivid-000"). */
    bool query_names(std::string &driver, std::string &card) const;
    bool get_modulator(v4l2_modulator &modulator) const;
    bool set_modulator(const v4l2_modulator &modulator) const;
    /* Frequencies in the modulator's units. */
    bool get_frequency(uint32_t &units) const;
    bool set_frequency(uint32_t units) const;
    /* The control's description; nothing when the driver has no such control (or has it
     * disabled). */
    std::optional<v4l2_query_ext_ctrl> query_control(uint32_t id) const;
    /* A control of the user class (mute). */
    bool get_control(uint32_t id, int32_t &value) const;
    bool set_control(uint32_t id, int32_t value) const;
    /* The whole text as the control's value; the driver refuses a length its rule does not
     * allow. */
    bool set_string_control(uint32_t id, std::string_view text) const;

  private:
    bool set_extended(v4l2_ext_control &control) const;
    /* The ioctl, repeated when a signal interrupts it and tried again while it is answered
     * EBUSY; ENODEV lets the node go. */
    int request(unsigned long number, void *argument) const;
    void let_go() const;

    /* Mutable: whichever request finds the device gone closes it and tells it. */
    mutable UniqueFd fd_;
    mutable bool gone_ = false;
    std::string path_;
    std::function<void()> on_gone_;
};

} // namespace kesa

#endif
