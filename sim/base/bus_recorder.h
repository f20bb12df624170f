// The test's client of the daemon: records its signals and calls its property interface.
#pragma once

#include "base/bus_call.h"
#include "base/bus_peer.h"

#include <kesa_names.h>

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

// One observation of the recorder, in the order it was made.
struct BusEvent {
    enum class Kind {
        Signal,     // a signal of the daemon
        ReplyOk,    // success reply to a Set sent by set_async_recorded()
        ReplyError, // error reply to such a Set
    };

    Kind kind = Kind::Signal;
    // The signal's member ("Changed", "Error", "info"), or the property of the Set.
    std::string member;
    // The signal's arguments as strings, string arrays flattened in order (so "info" gives
    // {"connected", "1", "kesa"}); for ReplyError the error message; empty for ReplyOk.
    std::vector<std::string> args;

    bool operator==(const BusEvent &) const = default;

    // E.g. "signal info(connected, 1, kesa)", "reply Set state: ok",
    // "reply Set state: error Unknown state".
    std::string describe() const;
};

std::ostream &operator<<(std::ostream &out, const BusEvent &event);

// On a connection of its own to the system bus, subscribes to the signals sent by
// `service_name`: "Changed" and "Error" of "com.kavri.KESa.Device" and "info" of
// "com.kavri.policy", at any object path. Signals, and replies to set_async_recorded(), are
// appended to one ordered list while the default main context runs (e.g. in wait_for_events()).
class BusRecorder {
  public:
    // Connects and subscribes; the subscriptions are in effect when the constructor returns.
    // Throws std::runtime_error when it cannot connect.
    explicit BusRecorder(const std::string &bus_address,
                         std::string service_name = KESA_SERVICE_NAME);
    ~BusRecorder();
    BusRecorder(const BusRecorder &) = delete;
    BusRecorder &operator=(const BusRecorder &) = delete;

    // Properties.Get("com.kavri.KESa.Device", property) on "/com/kavri/kesa/default": on success
    // `value` holds the property's value itself (the variant unboxed), else the error is set.
    CallReply get(const std::string &property,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Properties.Set("com.kavri.KESa.Device", property, value); `value` may be floating
    // (consumed). On success `value` holds the empty reply tuple, else the error is set.
    CallReply set(const std::string &property, GVariant *value,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Sends the same Set without waiting; its reply becomes an event (ReplyOk or ReplyError
    // with member `property`) in the list when it arrives.
    void set_async_recorded(const std::string &property, GVariant *value,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Properties.GetAll("com.kavri.KESa.Device"): on success `value` holds the (a{sv}) tuple.
    CallReply get_all(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const std::vector<BusEvent> &events() const { return *events_; }
    void clear() { events_->clear(); }

    // Runs the default main context until at least `count` events are recorded or `deadline`
    // passes; answers whether they were.
    bool wait_for_events(std::size_t count, std::chrono::milliseconds deadline);

    GDBusConnection *connection() const { return peer_.connection(); }

  private:
    void subscribe(const char *interface, const char *member);
    void confirm_subscriptions();

    std::string service_name_;
    std::shared_ptr<std::vector<BusEvent>> events_;
    BusPeer peer_;
    std::vector<guint> subscriptions_;
};

} // namespace sim
