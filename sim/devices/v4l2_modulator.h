// The kernel's V4L2 FM modulator on a radio node: a transmitter chip of a current kernel.
#pragma once

#include "ioctl_handler.h"
#include "v4l2_control.h"
#include "v4l2_modulator_shape.h"
#include "v4l2_request_record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Testbed;

// A control whose set fails with an errno.
struct ControlFailure {
    std::uint32_t id;
    int error;
};

// How the emulated modulator is built. The defaults are a transmitter with RDS tuning
// 76..108 MHz in units of 62.5 Hz, with every control of fm_tx_controls(): the standard shape.
// shaped() gives another driver's shape with its own range.
struct ModulatorOptions {
    ModulatorShape shape = ModulatorShape::standard;
    std::uint32_t range_low_khz = 76000;
    std::uint32_t range_high_khz = 108000;
    // V4L2_TUNER_CAP_LOW: frequencies count in 62.5 Hz (16 per kHz); otherwise in 62.5 kHz.
    bool low_units = true;
    // Controls the device lacks (V4L2_CID_...).
    std::vector<std::uint32_t> missing_controls;
    // A set of the control fails with the errno (as a failed bus transfer to the chip would),
    // after the values were checked; see fail_control().
    std::vector<ControlFailure> failing_controls;
    // Where the shape answers EBUSY now and then: whether it does, and the seed of the
    // sequence, so that the same seed gives the same requests answered EBUSY.
    bool busy_now_and_then = true;
    std::uint32_t busy_seed = 1;

    // The options of a modulator of the shape, with the shape's range.
    static ModulatorOptions shaped(ModulatorShape shape);
};

// The radio node "/dev/radio<index>" in the testbed (added once its handler answers, which
// announces "add" to processes following the class), a video4linux device whose ioctls are
// answered as a kernel FM transmitter driver answers them (see answer_modulator_request()).
// The standard shape: the capabilities V4L2_CAP_MODULATOR | V4L2_CAP_RDS_OUTPUT, one modulator
// with V4L2_TUNER_CAP_STEREO | _RDS | _RDS_CONTROLS (and _LOW), the frequency clamped to the
// range and starting at its low end, the sub-carriers starting at mono, and the controls of
// fm_tx_controls() under the control framework's rules, starting at their defaults. Other
// shapes as their ShapeDescription says.
// Every request is recorded, failed ones included. Safe to use from the test's thread while
// the handler serves other processes or threads.
class V4l2Modulator {
  public:
    explicit V4l2Modulator(Testbed &testbed, int index = 0, ModulatorOptions options = {});

    const std::string &devnode() const { return devnode_; }
    const ModulatorOptions &options() const { return options_; }

    // From now on `request` (VIDIOC_...) fails with `error` and changes nothing, until cleared.
    void fail_request(unsigned long request, int error);
    // From now on a set of the control fails with `error` (nothing stored), until cleared.
    void fail_control(std::uint32_t id, int error);
    // Clears both kinds of failure, the options' failing controls included.
    void clear_failures();
    // The device goes away as an unplugged one does: every request on an open descriptor and
    // every later open fail with ENODEV. Cannot be undone; the node is remade as a device node,
    // which needs the right to create one (root). (umockdev 0.17.16 counts each failed
    // open of the node against a process's 50 descriptor slots, and ends the process when they
    // are used up: a program may try to open it again a few dozen times, not forever.)
    void vanish();
    // The device is pulled out: its requests fail with ENODEV, the kernel announces "remove",
    // and the device leaves the testbed (/sys and /dev). Cannot be undone.
    void unplug();
    bool unplugged() const { return unplugged_; }
    // Tells this modulator from any other made in the process, also one at the same address
    // later: 1, 2, ... in the order they were made.
    std::uint64_t serial() const { return serial_; }

    // The frequency in the device's units (see ModulatorOptions::low_units).
    std::uint32_t frequency() const;
    // The audio sub-carriers (V4L2_TUNER_SUB_...) being modulated.
    std::uint32_t txsubchans() const;
    // A carrier with audio goes out: not muted, switched to transmit where the shape needs it,
    // and not at power 0.
    bool on_air() const;
    // The power of the carrier, as the shape maps the power control's value (si4713: 1..87 go
    // out as 88): 0 while none goes out (a mute that powers the chip down, power 0, not yet
    // switched to transmit); nothing for a shape without a power control.
    std::optional<std::int64_t> transmitted_power() const;
    // The current value of a number control, or the text of a string control; std::out_of_range
    // for a control the device lacks, std::bad_variant_access for the other kind.
    std::int64_t value(std::uint32_t id) const;
    std::string text(std::uint32_t id) const;

    std::vector<V4l2RequestRecord> requests() const;
    void clear_requests();
    // How many descriptors are open on the node now.
    int open_clients() const { return handler_.open_clients(); }

    // A frequency in kHz in the units of a modulator with or without V4L2_TUNER_CAP_LOW.
    static std::uint32_t units_from_khz(std::uint32_t khz, bool low_units);

  private:
    struct Shared;

    static std::shared_ptr<Shared> make_shared_state(const ModulatorOptions &options);
    static IoctlReply handle(Shared &shared, IoctlCall &call);

    Testbed &testbed_;
    ModulatorOptions options_;
    std::string syspath_;
    std::string devnode_;
    bool unplugged_ = false;
    std::uint64_t serial_;
    std::shared_ptr<Shared> shared_;
    IoctlHandler handler_;
};

} // namespace sim
