/* Follows who owns a service's name on the system bus, so that a monitor can build its client
 * when the service comes and drop it when the service goes. The bus connection (the process's
 * shared one, which the services' client libraries use too) is had asynchronously, so that
 * start-up never waits for the bus. The service is started by bus activation when the watch
 * begins only where the watcher asks for it; otherwise it is only followed. */
#ifndef KESA_BUS_NAME_WATCH_H
#define KESA_BUS_NAME_WATCH_H

#include <gio/gio.h>

#include <functional>
#include <string>

#include "glib_owners.h"
#include "monitors/mainline/pending_calls.h"

namespace kesa {

class BusNameWatch {
  public:
    /* Whether the bus is asked to start the service (from its activation file) when the watch
     * begins: a service that nothing else starts, and that costs nothing to start. A service
     * without an activation file is then followed as if it had not been asked for. */
    enum class Start { no, by_activation };

    /* appeared: the name has an owner (also when it had one when the watch began).
     * vanished: the name has none (also when it had none when the watch began), or the bus
     * could not be reached at all (told once, after the failure line). */
    BusNameWatch(std::string name, Start start, std::function<void(GDBusConnection *)> appeared,
                 std::function<void()> vanished);
    ~BusNameWatch();
    BusNameWatch(const BusNameWatch &) = delete;
    BusNameWatch &operator=(const BusNameWatch &) = delete;

    /* Asks for the bus; the first news of the name follows from the main loop. */
    void start();

    const std::string &name() const { return name_; }

  private:
    void watch(GDBusConnection *connection);

    static void on_appeared(GDBusConnection *connection, const gchar *, const gchar *,
                            gpointer self);
    static void on_vanished(GDBusConnection *, const gchar *, gpointer self);

    std::string name_;
    Start start_;
    std::function<void(GDBusConnection *)> appeared_;
    std::function<void()> vanished_;
    PendingCalls pending_;
    ObjectOwner<GDBusConnection> connection_;
    guint watch_id_ = 0;
};

} // namespace kesa

#endif
