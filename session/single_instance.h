// One agent per session: the agent owns the session-bus name "com.kavri.KESa.Session" without
// queueing, since the autostart entry and the user unit may both start it.
#pragma once

#include <gio/gio.h>

namespace kesasession {

inline constexpr const char *kSessionAgentName = "com.kavri.KESa.Session";

enum class Claim {
    ours,         // this process is the session's agent
    already_held, // another agent runs in this session
    failed,       // the bus refused or could not be asked (told in one line)
};

// Asks the bus for the name once, before the main loop runs.
Claim claim_session_name(GDBusConnection *bus);

} // namespace kesasession
