// Why a call to the service did not succeed, sorted by whose fault it was.
#pragma once

#include <string>

namespace kesaclient {

enum class FailureKind {
    refused,     // the service refused or failed, with its own text
    unreachable, // the bus could not deliver the call, with the bus's reason
};

struct Failure {
    FailureKind kind = FailureKind::refused;
    std::string text;
};

} // namespace kesaclient
