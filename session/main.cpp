// kesa-session: the FM transmitter's agent in the user's session, with the tray item and the
// playing song as the radio text.
#include "session_agent.h"

int main() {
    return kesasession::run_session_agent();
}
