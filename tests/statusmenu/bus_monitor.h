// A monitor on a message bus: sees the method calls that one connection sends to other
// connections (not those to the bus daemon itself, such as signal subscriptions), in the order
// the bus received them.
#pragma once

#include "glib_owners.h"

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace statusmenu_test {

class BusMonitor {
  public:
    // Connects to the bus at `address` and becomes a monitor of the method calls sent by the
    // connection with the unique name `sender`. Throws std::runtime_error when the bus refuses.
    BusMonitor(const std::string &address, const std::string &sender);
    ~BusMonitor();
    BusMonitor(const BusMonitor &) = delete;
    BusMonitor &operator=(const BusMonitor &) = delete;

    // The calls seen so far: "Get frequency" for a property read of the daemon (the property's
    // name), "INTERFACE.MEMBER" for any other call.
    std::vector<std::string> calls() const;

  private:
    struct Calls {
        mutable std::mutex lock;
        std::vector<std::string> seen;
    };

    static GDBusMessage *on_message(GDBusConnection *, GDBusMessage *message, gboolean incoming,
                                    gpointer calls);

    std::unique_ptr<Calls> calls_;
    kesa::ObjectOwner<GDBusConnection> connection_;
};

} // namespace statusmenu_test
