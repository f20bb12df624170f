// The sound card's control device: the state it shows and the requests alsa-lib makes of it.
#pragma once

#include "ioctl_handler.h"

#include <string>
#include <vector>

namespace sim {

// An enumerated mixer element and the item it currently shows.
struct EnumElement {
    std::string name;
    std::vector<std::string> items;
    unsigned item = 0;
};

// A jack's boolean control on the card interface ("Headphone Jack"): set while plugged.
struct JackControl {
    std::string name;
    bool plugged = false;
};

// What the control device shows; guarded by the owner's lock while a request is answered.
// The mixer elements come first in the element list, then the jack controls.
struct CardState {
    bool present = true; // false: the node is a stub for a card that does not exist
    std::vector<EnumElement> elements;
    std::vector<JackControl> jacks;
    bool fail_elem_read = false;
    bool fail_subscribe = false;
    int elem_reads = 0;
    std::vector<unsigned long> requests;
};

// Answers one request on a control device node as the kernel's sound core would for the
// card described by `state`: card information, protocol version, element list, element
// information, element read and event subscription. Mixer elements are enumerated, jack
// controls boolean and read-only. A stub (not present) fails every request
// with ENODEV; an unknown request fails with ENOTTY.
IoctlReply answer_control_request(CardState &state, IoctlCall &call);

} // namespace sim
