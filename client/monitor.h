// kesactl monitor: one line per signal of the transmitter service, until interrupted.
#pragma once

#include <optional>
#include <string>

#include "exit_status.h"

namespace kesactl {

// Follows the service on the system bus (no address) or the bus at `address`, described as
// `bus_description` in messages. Prints, each with the local time, a line per "Changed" (with
// the properties that changed, read again and compared with the last reading), "Error" and
// "info" signal of the service, and a line when the service leaves the bus or comes back.
// Properties are read without starting the service. Returns on SIGINT or SIGTERM (success) or
// when the bus connection is lost (unreachable).
ExitStatus run_monitor(const std::optional<std::string> &address,
                       const std::string &bus_description);

} // namespace kesactl
