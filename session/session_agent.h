// The session agent's composition root: connects to the session bus, makes sure it is the
// session's only agent, follows the transmitter service, puts up the tray item with its menu
// and the song as the radio text, runs the main loop until SIGTERM or SIGINT (or the session
// bus goes), and takes everything down in reverse.
#pragma once

namespace kesasession {

// The process's exit status: 0 after an ordinary end and when another agent already runs in
// the session; 1 when the agent cannot start (told in one line).
int run_session_agent();

} // namespace kesasession
