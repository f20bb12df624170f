/*
 * Gets the system bus connection asynchronously through a pending ticket, then sets a name watch
 * on it whose appear and vanish callbacks forward to the stored functions. The connection is kept
 * for as long as the watch runs, and the destructor removes the watch.
 */
#include "monitors/mainline/bus_name_watch.h"

#include "report/report.h"

namespace kesa {

BusNameWatch::BusNameWatch(std::string name, Start start,
                           std::function<void(GDBusConnection *)> appeared,
                           std::function<void()> vanished)
    : name_(std::move(name)), start_(start), appeared_(std::move(appeared)),
      vanished_(std::move(vanished)) {}

// A watch id of 0 means the bus never came, so there is nothing to remove.
BusNameWatch::~BusNameWatch() {
    if (watch_id_ != 0) {
        g_bus_unwatch_name(watch_id_);
    }
}

void BusNameWatch::start() {
    g_bus_get(G_BUS_TYPE_SYSTEM, pending_.cancellable(), PendingCalls::on_done,
              pending_.ticket([this](GObject *, GAsyncResult *result, bool wanted) {
                  ErrorSlot error;
                  // The result is finished and taken into its owner before wanted is checked; when
                  // it is not wanted, nothing else is done.
                  ObjectOwner<GDBusConnection> connection(g_bus_get_finish(result, error.out()));
                  if (!wanted) {
                      return;
                  }
                  if (!connection) {
                      report::error(text::kNoSystemBus, error_text(error.get()).c_str());
                      // A bus that cannot be had is told as a vanished name, so the caller handles
                      // it like an absent service.
                      vanished_();
                      return;
                  }
                  watch(connection.get());
                  // The connection is stored after the watch is set, and stays for the watch's
                  // lifetime.
                  connection_ = std::move(connection);
              }));
}

void BusNameWatch::watch(GDBusConnection *connection) {
    /* A failed start (no activation file, a service that fails) leaves the name without an
     * owner, which the watch then tells as for any absent service. */
    const GBusNameWatcherFlags flags = start_ == Start::by_activation
                                           ? G_BUS_NAME_WATCHER_FLAGS_AUTO_START
                                           : G_BUS_NAME_WATCHER_FLAGS_NONE;
    // The watch gets this as user data, which is why the destructor removes it before the object
    // goes.
    watch_id_ = g_bus_watch_name_on_connection(connection, name_.c_str(), flags, on_appeared,
                                               on_vanished, this, nullptr);
}

void BusNameWatch::on_appeared(GDBusConnection *connection, const gchar *, const gchar *,
                               gpointer self) {
    static_cast<BusNameWatch *>(self)->appeared_(connection);
}

void BusNameWatch::on_vanished(GDBusConnection *, const gchar *, gpointer self) {
    static_cast<BusNameWatch *>(self)->vanished_();
}

} // namespace kesa
