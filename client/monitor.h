// kesactl monitor: one line per signal of the transmitter service, until interrupted.
#pragma once

#include "device_client.h"
#include "exit_status.h"

namespace kesactl {

// Prints, each with the local time, a line per "Changed" (with the properties that changed,
// read again and compared with the last reading), "Error" and "info" signal of the service,
// and a line when the service leaves the bus or comes back. Properties are read without
// starting the service. Returns on SIGINT or SIGTERM (success) or when the bus connection is
// lost (unreachable).
ExitStatus run_monitor(DeviceClient &client);

} // namespace kesactl
