// Whether a change may wait for the user to authenticate before the service decides it.
#pragma once

namespace kesaclient {

// Whether a change may wait for the user to authenticate (the session's polkit agent asks for
// a password) before the service decides it. Programs a person drives allow it; the session
// agent's automatic changes and scripts do not.
enum class Interaction { allowed, forbidden };

} // namespace kesaclient
