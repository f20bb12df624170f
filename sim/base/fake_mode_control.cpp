/*
 * Serves the mode-control request object through a BusPeer. The constructor hooks answer() to the
 * request path, and start() connects and then owns the name. answer() records every request before
 * choosing between the failure and the current mode. The emitters send indication signals on the
 * separate signal object and do not depend on the request state.
 */
#include "base/fake_mode_control.h"

#include "base/fake_error.h"

namespace sim {
namespace {

constexpr const char *kRequestXml = R"(<node>
  <interface name="com.kavri.vorn.request">
    <method name="get_device_mode">
      <arg name="argument" type="s" direction="in"/>
      <arg name="mode" type="s" direction="out"/>
    </method>
  </interface>
</node>)";

} // namespace

FakeModeControl::FakeModeControl(std::string bus_address) : peer_(std::move(bus_address)) {
    peer_.export_interface(
        kRequestPath, kRequestXml,
        [this](const std::string &, GVariant *parameters, GDBusMethodInvocation *invocation) {
            answer(parameters, invocation);
        });
}

bool FakeModeControl::start() {
    return peer_.connect() && peer_.own_name(kBusName);
}

void FakeModeControl::stop() {
    peer_.disconnect();
}

void FakeModeControl::answer(GVariant *parameters, GDBusMethodInvocation *invocation) {
    ++mode_queries_;
    const gchar *argument = nullptr;
    // The argument is stored before the failure check, so last_mode_argument() also reflects
    // requests that were answered with an error. An empty argument still sets the optional,
    // holding "".
    g_variant_get(parameters, "(&s)", &argument);
    last_mode_argument_ = argument;
    if (fails_) {
        return_requested_failure(invocation);
        return;
    }
    // Answers the mode as it is at the time of the call, so a set_device_mode() between two
    // queries changes the second reply.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", device_mode_.c_str()));
}

bool FakeModeControl::emit_device_mode(const std::string &mode) {
    return peer_.emit_signal(kSignalPath, kSignalInterface, "sig_device_mode_ind",
                             g_variant_new("(s)", mode.c_str()));
}

bool FakeModeControl::emit_call_state(const std::string &state, const std::string &second) {
    return peer_.emit_signal(kSignalPath, kSignalInterface, "sig_call_state_ind",
                             g_variant_new("(ss)", state.c_str(), second.c_str()));
}

} // namespace sim
