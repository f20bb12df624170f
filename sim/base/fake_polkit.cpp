/*
 * Wraps a DbusmockService running dbusmock's own polkitd template; each knob is one mock-interface
 * call on the authority object.
 */
#include "base/fake_polkit.h"

namespace sim {

FakePolkit::FakePolkit(std::string bus_address)
    : mock_(std::move(bus_address), "polkitd", kBusName, kPath) {}

bool FakePolkit::start() {
    return mock_.start();
}

void FakePolkit::stop() {
    mock_.stop();
}

bool FakePolkit::allow(bool allowed) {
    GVariantBuilder actions;
    // allow(false) sends an empty action list rather than skipping the call.
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (allowed) {
        g_variant_builder_add(&actions, "s", kControlAction);
    }
    // g_variant_new with the builder pointer ends the builder, so it needs no separate cleanup.
    return mock_.call("SetAllowed", g_variant_new("(as)", &actions)).ok();
}

bool FakePolkit::set_delay(double seconds) {
    return mock_.call("SetDelay", g_variant_new("(d)", seconds)).ok();
}

bool FakePolkit::hang(bool hanging) {
    return mock_.call("SimulateHang", g_variant_new("(b)", hanging)).ok();
}

bool FakePolkit::release_hanging_calls() {
    return mock_.call("ReleaseHangingCalls", nullptr).ok();
}

bool FakePolkit::has_hanging_calls() {
    const CallReply reply = mock_.call("HaveHangingCalls", nullptr);
    // Starts as FALSE, so a failed call reads as "no checks held".
    gboolean hanging = FALSE;
    if (reply.ok()) {
        g_variant_get(reply.value.get(), "(b)", &hanging);
    }
    return hanging != FALSE;
}

} // namespace sim
