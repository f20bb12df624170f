// A platform service of a current distribution, stood in by python-dbusmock on a private
// system bus: `python3 -m dbusmock --system --template TEMPLATE`, driven through the mock's own
// interface (org.freedesktop.DBus.Mock) on the service's objects.
#pragma once

#include "base/bus_call.h"
#include "base/process.h"
#include "base/temp_dir.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace sim {

class DbusmockService {
  public:
    // `template_name`: one of dbusmock's templates or the path of a template file; the mock
    // then owns `bus_name` with its main object at `main_path`.
    DbusmockService(std::string bus_address, std::string template_name, std::string bus_name,
                    std::string main_path);
    ~DbusmockService();
    DbusmockService(const DbusmockService &) = delete;
    DbusmockService &operator=(const DbusmockService &) = delete;

    // Starts the mock and waits (bounded) until it owns its name, its template loaded; false
    // (the mock's standard error printed) when it did not come up. Does nothing when running.
    bool start();
    // Ends the mock and waits (bounded) until its name has left the bus, so that every client
    // has been told. Does nothing when it is not running.
    void stop();
    bool running();

    // Calls `method` of the mock interface on `object_path` (the main object when empty) and
    // waits for the reply. The mock sends the signals of a method before its reply, so on
    // success they have been routed to every receiver, ahead of anything the test sends next.
    // A failure is printed.
    CallReply call(const char *method, GVariant *arguments, const std::string &object_path = {});

    const std::string &bus_name() const { return bus_name_; }

  private:
    GDBusConnection *connection();
    bool name_owned();

    std::string bus_address_;
    std::string template_name_;
    std::string bus_name_;
    std::string main_path_;
    TempDir folder_;
    std::unique_ptr<Process> mock_;
    kesa::ObjectOwner<GDBusConnection> connection_;
};

} // namespace sim
