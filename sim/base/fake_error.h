// Error replies of the fake platform services.
#pragma once

#include <gio/gio.h>

#include <string>

namespace sim {

// The error name the fakes answer with when a test made them fail.
inline constexpr const char *kFakeFailureError = "org.freedesktop.DBus.Error.Failed";

// Answers `invocation` with the failure the test asked for.
inline void return_requested_failure(GDBusMethodInvocation *invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, kFakeFailureError,
                                               "failure requested by the test");
}

// Answers `invocation` with an error naming the key or property the fake does not know.
inline void return_unknown_key(GDBusMethodInvocation *invocation, const std::string &key) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               ("unknown key " + key).c_str());
}

} // namespace sim
