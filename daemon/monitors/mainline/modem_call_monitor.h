/* Calls on a current distribution: the modem service's modems, found through its object
 * manager, each with a voice interface followed for its calls; a call is active while any call
 * of any modem is being set up, ringing, in progress, held or waiting. Modems are followed as
 * they come and go; the service itself is followed by its bus name, and while it is missing (at
 * start, or after it went) no call is taken. Each reading goes to the listener. */
#ifndef KESA_MODEM_CALL_MONITOR_H
#define KESA_MODEM_CALL_MONITOR_H

#include <libmm-glib.h>

#include <map>
#include <memory>
#include <string>

#include "glib_owners.h"
#include "monitors/mainline/bus_name_watch.h"
#include "monitors/mainline/modem_calls.h"
#include "monitors/mainline/pending_calls.h"
#include "monitors/mainline/signal_connection.h"
#include "monitors/platform_listener.h"

namespace kesa {

inline constexpr const char *kModemServiceName = "org.freedesktop.ModemManager1";

class ModemCallMonitor {
  public:
    explicit ModemCallMonitor(PlatformListener &listener);
    ~ModemCallMonitor();
    ModemCallMonitor(const ModemCallMonitor &) = delete;
    ModemCallMonitor &operator=(const ModemCallMonitor &) = delete;

    /* Starts following the service; never fails. The first reading follows from the main
     * loop: the modems' calls once they are listed, or "no call" when the service is missing. */
    void start();

  private:
    void service_appeared(GDBusConnection *connection);
    void service_vanished();
    void manager_made(MMManager *manager);
    void unusable(const GError *error);
    void forget_service();
    void follow_modem(GDBusObject *object);
    void drop_modem(GDBusObject *object);
    void modem_news(bool changed);
    void tell_when_settled();

    static void on_object_added(GDBusObjectManager *, GDBusObject *object, gpointer self);
    static void on_object_removed(GDBusObjectManager *, GDBusObject *object, gpointer self);
    static void on_interface_added(GDBusObjectManager *, GDBusObject *object, GDBusInterface *,
                                   gpointer self);
    static void on_interface_removed(GDBusObjectManager *, GDBusObject *object, GDBusInterface *,
                                     gpointer self);

    PlatformListener &listener_;
    PendingCalls pending_;
    ObjectOwner<MMManager> manager_;
    std::map<std::string, std::unique_ptr<ModemCalls>> modems_;
    std::vector<SignalConnection> manager_signals_;
    /* Something changed that the listener has not been told yet: told once every modem's
     * listing has ended, so that a reading never counts a modem half-listed. */
    bool untold_ = false;
    BusNameWatch watch_; /* last: its callbacks use everything above */
};

} // namespace kesa

#endif
