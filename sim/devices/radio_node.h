// The transmitter's radio device node.
#pragma once

#include "ioctl_handler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Testbed;

// One request the node received: its number, the argument's bytes as the caller passed them,
// and the errno it was failed with (0 when it succeeded).
struct RadioRequest {
    unsigned long request;
    std::vector<std::uint8_t> bytes;
    int error;
};

// The device node "/dev/radio<index>" in the testbed, answering the requests the daemon makes:
//  - VIDIOCGTUNER: writes the chosen tuner flags into the caller's record (offset 44);
//  - VIDIOCSTUNER: accepted;
//  - VIDIOCSFREQ: the 32-bit tuner value is kept as the last frequency;
//  - VIDIOC_S_CTRL: the mute control's value is kept; any other control fails with EINVAL.
// Other requests fail with ENOTTY. Every request is recorded, failed ones included. A chosen
// request can be made to fail with a chosen errno. Safe to use from the test's thread while
// the handler serves other processes or threads.
class RadioNode {
  public:
    RadioNode(Testbed &testbed, int index = 0);

    const std::string &devnode() const { return devnode_; }

    // Flags answered by VIDIOCGTUNER; 0 at start (the tuner counts in 1/16 MHz).
    void set_tuner_flags(std::uint32_t flags);
    // From now on `request` fails with `error` (and changes nothing) until cleared.
    void fail_request(unsigned long request, int error);
    void clear_failures();

    std::vector<RadioRequest> requests() const;
    void clear_requests();
    // The value of the last VIDIOCSFREQ that succeeded; none before the first.
    std::optional<std::uint32_t> last_frequency() const;
    // The values of the mute control's VIDIOC_S_CTRL requests that succeeded, in order.
    std::vector<std::int32_t> mute_values() const;
    // How many descriptors are open on the node now.
    int open_clients() const { return handler_.open_clients(); }

  private:
    struct State;

    static IoctlReply handle(State &state, IoctlCall &call);

    std::string devnode_;
    std::shared_ptr<State> state_;
    IoctlHandler handler_;
};

} // namespace sim
