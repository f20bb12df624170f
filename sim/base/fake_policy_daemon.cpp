#include "base/fake_policy_daemon.h"

namespace sim {

FakePolicyDaemon::FakePolicyDaemon(std::string bus_address) : peer_(std::move(bus_address)) {}

bool FakePolicyDaemon::start() {
    return peer_.connect();
}

void FakePolicyDaemon::stop() {
    peer_.disconnect();
}

bool FakePolicyDaemon::take_name() {
    return peer_.own_name(bus_name);
}

bool FakePolicyDaemon::release_name() {
    return peer_.release_name(bus_name);
}

bool FakePolicyDaemon::take_other_name() {
    return peer_.own_name(other_name);
}

bool FakePolicyDaemon::release_other_name() {
    return peer_.release_name(other_name);
}

} // namespace sim
