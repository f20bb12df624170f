/*
 * Wraps one BusPeer that connects without owning a name. The take and release methods request or
 * drop either the policy daemon's name or the unrelated test name, so name-ownership changes
 * happen exactly when a test asks for them.
 */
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
    return peer_.own_name(kBusName);
}

bool FakePolicyDaemon::release_name() {
    return peer_.release_name(kBusName);
}

bool FakePolicyDaemon::take_other_name() {
    return peer_.own_name(kOtherName);
}

bool FakePolicyDaemon::release_other_name() {
    return peer_.release_name(kOtherName);
}

} // namespace sim
