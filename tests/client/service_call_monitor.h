// A monitor on the simulated handset's system bus that sees every method call addressed to the
// transmitter service, by anyone, in the order the bus received them.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "glib_owners.h"

namespace client_test {

class ServiceCallMonitor {
  public:
    // Becomes a monitor of the calls to "com.kavri.KESa" on the bus at `address`; they are
    // watched once the constructor returns. Throws std::runtime_error when the bus refuses.
    explicit ServiceCallMonitor(const std::string &address);
    ~ServiceCallMonitor();
    ServiceCallMonitor(const ServiceCallMonitor &) = delete;
    ServiceCallMonitor &operator=(const ServiceCallMonitor &) = delete;

    // "Set frequency", "Get state": the method and the property named in the call; with
    // " (no auto-start)" when the call forbids starting the service, with " (interactive)" when
    // it lets the service have the user authenticate.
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

} // namespace client_test
