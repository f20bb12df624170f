/*
 * Builds an rfkill class device that starts unblocked. Each block() call keeps the soft, hard and
 * state attributes and RFKILL_STATE in agreement, then follows them with a single "change".
 */
#include "radio_switch.h"

namespace sim {

namespace {

// The older single "state" attribute: a hardware block shows over a software one.
std::string state_text(bool soft, bool hard) {
    // Soft and hard both set give "2", soft alone gives "0", and neither gives "1".
    return hard ? "2" : soft ? "0" : "1";
}

ClassDevice::Values attributes(unsigned index, const std::string &type) {
    return {{"name", type + std::to_string(index)},
            {"type", type},
            {"index", std::to_string(index)},
            {"persistent", "0"},
            {"soft", "0"},
            {"hard", "0"},
            {"state", state_text(false, false)}};
}

ClassDevice::Values properties(unsigned index, const std::string &type) {
    return {{"RFKILL_NAME", type + std::to_string(index)},
            {"RFKILL_TYPE", type},
            {"RFKILL_STATE", state_text(false, false)}};
}

} // namespace

RadioSwitch::RadioSwitch(Testbed &testbed, unsigned index, const std::string &type)
    : device_(testbed, "rfkill", "rfkill" + std::to_string(index), attributes(index, type),
              properties(index, type)) {}

void RadioSwitch::block(bool soft, bool hard) {
    // All four values are written before the one announcement, so a listener reading after the
    // "change" sees them consistent.
    device_.set_attribute("soft", soft ? "1" : "0");
    device_.set_attribute("hard", hard ? "1" : "0");
    device_.set_attribute("state", state_text(soft, hard));
    device_.set_property("RFKILL_STATE", state_text(soft, hard));
    device_.announce("change");
}

} // namespace sim
