// Calls to the daemon sent without pause: a fixed number always in flight, each reply sending
// the next, so that calls are on their way at every moment, also the moment an instance exits.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lifecycle {

// A call without arguments on the daemon's object, and the reply it gets from a daemon that
// is not exiting: "return" for a method return, else the D-Bus error name.
struct Probe {
    const char *interface;
    const char *method;
    GVariant *(*arguments)(); // a fresh (floating) argument tuple, or null
    std::string steady_reply;
};

// What one reply was: "return", the D-Bus error name, or "local: " and the message of a failure
// that no reply carried (a time-out, a closed connection).
struct ReplyKind {
    std::string kind;
    // The unique bus name of the sender; empty for a local failure.
    std::string sender;
};

// Sends `probe` once to the daemon's name and waits for its reply.
ReplyKind call_once(GDBusConnection *connection, const Probe &probe);

// The outcome of a stream.
struct StreamTally {
    std::size_t sent = 0;
    // Replies of the steady kind that a daemon instance sent, per instance (its unique bus
    // name), in the order the instances first answered.
    std::vector<std::pair<std::string, std::size_t>> answered_by;
    // Every other outcome ("<kind> from <sender>" or the local failure), with its count.
    std::map<std::string, std::size_t> failures;

    std::size_t answered() const;
    std::size_t failed() const;
    // One line per instance and per failure, for messages.
    std::string summary() const;
};

// Sends the probes in turn, keeping `in_flight` calls on their way, from the first send until
// `enough` holds for the tally or `deadline` has passed; then waits (within a further ten
// seconds) for the replies still outstanding. A reply counts as answered when its kind is the
// probe's steady reply and it came from a connection other than the bus daemon.
StreamTally stream_calls(GDBusConnection *connection, const std::vector<Probe> &probes,
                         std::size_t in_flight,
                         const std::function<bool(const StreamTally &)> &enough,
                         std::chrono::milliseconds deadline);

} // namespace lifecycle
