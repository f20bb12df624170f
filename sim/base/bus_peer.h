// One connection of this process to a bus, with the objects it exports and the names it owns.
// The fake platform services are built on it: each has a connection of its own, so it can be
// absent from the bus or drop off it independently of the others.
#pragma once

#include "glib_owners.h"

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class BusPeer {
  public:
    // Answers one method call: must complete `invocation` with g_dbus_method_invocation_return_*
    // (a value of the out-signature declared in the interface XML, or an error). Runs on the
    // default main context; must not throw (an exception is turned into an error reply).
    using MethodHandler = std::function<void(const std::string &method, GVariant *parameters,
                                             GDBusMethodInvocation *invocation)>;

    explicit BusPeer(std::string bus_address);
    ~BusPeer();
    BusPeer(const BusPeer &) = delete;
    BusPeer &operator=(const BusPeer &) = delete;

    // Declares an interface to export at `object_path` whenever connected. `node_xml` is
    // introspection XML: a <node> holding exactly one <interface>. GDBus checks the incoming
    // arguments and the replies against it. Throws std::invalid_argument on malformed XML.
    void export_interface(const std::string &object_path, const std::string &node_xml,
                          MethodHandler handler);

    // Connects to the bus and exports the declared interfaces; prints the reason and answers
    // false on failure. Does nothing when already connected.
    bool connect();
    // Unexports everything and closes the connection, so the bus drops every name it owned.
    void disconnect();
    bool connected() const { return connection_ != nullptr; }

    // Owns `name` (without queueing) or gives it back; answer whether that worked.
    bool own_name(const std::string &name);
    bool release_name(const std::string &name);

    // Broadcasts a signal from this connection; `arguments` may be floating or null. Returns
    // once the bus has routed it, so that it reaches every receiver before any message the
    // test sends afterwards on another connection.
    bool emit_signal(const std::string &object_path, const std::string &interface,
                     const std::string &member, GVariant *arguments);

    // The connection, or null while disconnected.
    GDBusConnection *connection() const { return connection_.get(); }

  private:
    struct Export;

    bool register_export(Export &item);

    std::string address_;
    std::vector<std::unique_ptr<Export>> exports_;
    kesa::ObjectOwner<GDBusConnection> connection_;
};

} // namespace sim
