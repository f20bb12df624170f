// The exit statuses of kesactl, which scripts test.
#pragma once

#include "failure.h"

namespace kesactl {

enum class ExitStatus : int {
    success = 0,     // the request was carried out
    refused = 1,     // the daemon refused the request or failed to carry it out
    usage = 2,       // the command line was wrong; nothing was sent
    unreachable = 3, // the bus or the service could not be reached
};

// The status of a call that failed: the service's refusal, or a bus that could not deliver it.
inline ExitStatus exit_status_of(kesaclient::FailureKind kind) {
    return kind == kesaclient::FailureKind::unreachable ? ExitStatus::unreachable
                                                        : ExitStatus::refused;
}

inline int to_int(ExitStatus status) {
    return static_cast<int>(status);
}

} // namespace kesactl
