// Timing property calls against one service on the bus: round trips one after another, and
// calls per second with several clients that each keep one call in flight.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <vector>

#include "glib_owners.h"

namespace bench {

enum class Method { Get, Set };

// Get or Set of "frequency" on the service's transmitter object (Set alternates between two
// channels of the grid, so every Set changes the value).
struct PropertyCall {
    std::string service;
    Method method;
};

// Clients of their own on the bus at `address`.
class Clients {
  public:
    Clients(const std::string &address, std::size_t count);
    std::size_t size() const { return connections_.size(); }
    GDBusConnection *at(std::size_t index) const { return connections_[index].get(); }

  private:
    std::vector<kesa::ObjectOwner<GDBusConnection>> connections_;
};

using Microseconds = std::chrono::duration<double, std::micro>;

// `count` calls from the first client, each sent when the previous one was answered; the round
// trip of each. Throws std::runtime_error when a call fails.
std::vector<Microseconds> round_trips(const Clients &clients, const PropertyCall &call,
                                      std::size_t count);

// `count` calls spread over the first `client_count` clients, each client sending its next call
// when its previous one was answered; answers calls per second. Throws when a call fails.
double calls_per_second(const Clients &clients, std::size_t client_count, const PropertyCall &call,
                        std::size_t count);

} // namespace bench
