/*
 * Follows call activity on ModemManager's modems. A BusNameWatch reports the service; each
 * appearance makes an object manager asynchronously, and every object with a voice interface gets
 * a ModemCalls, kept by object path. News from any modem marks the state untold, and the listener
 * gets the OR of all modems' active calls once every modem is settled. A vanished or unusable
 * service clears everything and tells no call.
 */
#include "monitors/mainline/modem_call_monitor.h"

#include "report/report.h"

namespace kesa {

namespace {

ModemCallMonitor &monitor(gpointer data) {
    return *static_cast<ModemCallMonitor *>(data);
}

constexpr const char *kVoiceInterface = "org.freedesktop.ModemManager1.Modem.Voice";

struct ObjectListFree {
    void operator()(GList *objects) const { g_list_free_full(objects, g_object_unref); }
};
using ObjectListOwner = std::unique_ptr<GList, ObjectListFree>;

} // namespace

ModemCallMonitor::ModemCallMonitor(PlatformListener &listener)
    /* ModemManager is followed only: starting it would have it probe every serial port. */
    : listener_(listener),
      watch_(
          kModemServiceName, BusNameWatch::Start::no,
          [this](GDBusConnection *connection) { service_appeared(connection); },
          [this] { service_vanished(); }) {}

// Cancels the pending calls, whose callbacks hold this, before the members go.
ModemCallMonitor::~ModemCallMonitor() {
    forget_service();
}

void ModemCallMonitor::start() {
    watch_.start();
}

/* A new manager for each appearance: nothing of a previous run of the service is kept. */
void ModemCallMonitor::service_appeared(GDBusConnection *connection) {
    // Clears an earlier manager and any creation still pending, so a late result of the old run is
    // not wanted.
    forget_service();
    mm_manager_new(connection, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START,
                   pending_.cancellable(), PendingCalls::on_done,
                   pending_.ticket([this](GObject *, GAsyncResult *result, bool wanted) {
                       ErrorSlot error;
                       ObjectOwner<MMManager> manager(mm_manager_new_finish(result, error.out()));
                       if (!wanted) {
                           return;
                       }
                       if (!manager) {
                           unusable(error.get());
                           return;
                       }
                       // Ownership passes to manager_made, which puts the manager into manager_.
                       manager_made(manager.release());
                   }));
}

void ModemCallMonitor::service_vanished() {
    forget_service();
    report::error(text::kNoModemService, kModemServiceName);
    listener_.call_read(false);
}

void ModemCallMonitor::manager_made(MMManager *manager) {
    manager_.reset(manager);
    // The connections are kept in manager_signals_, which forget_service clears before it drops
    // the manager.
    manager_signals_.emplace_back(manager, "object-added", G_CALLBACK(on_object_added), this);
    manager_signals_.emplace_back(manager, "object-removed", G_CALLBACK(on_object_removed), this);
    manager_signals_.emplace_back(manager, "interface-added", G_CALLBACK(on_interface_added), this);
    manager_signals_.emplace_back(manager, "interface-removed", G_CALLBACK(on_interface_removed),
                                  this);
    const ObjectListOwner objects(
        g_dbus_object_manager_get_objects(G_DBUS_OBJECT_MANAGER(manager)));
    for (GList *item = objects.get(); item != nullptr; item = item->next) {
        follow_modem(G_DBUS_OBJECT(item->data));
    }
    // Forced so the first state is told even without news: with no voice modem, modems_ is empty
    // and false is told at once.
    untold_ = true;
    tell_when_settled();
}

/* The service is there but does not answer as it should: nothing can be followed until it
 * comes again, so no call is taken meanwhile. */
void ModemCallMonitor::unusable(const GError *error) {
    forget_service();
    report::error(text::kNoCallState, error_text(error).c_str());
    listener_.call_read(false);
}

void ModemCallMonitor::forget_service() {
    // Cancelled first, so no callback of this run touches the state cleared next. untold_ is reset
    // so nothing is told until a new manager exists.
    pending_.cancel();
    modems_.clear();
    manager_signals_.clear();
    manager_.reset();
    untold_ = false;
}

/* Follows the object's calls if it is a modem with a voice interface not followed yet. */
void ModemCallMonitor::follow_modem(GDBusObject *object) {
    const char *path = g_dbus_object_get_object_path(object);
    // object-added and interface-added can both name the same object, so a path already followed
    // is skipped.
    if (modems_.contains(path)) {
        return;
    }
    // An object without a voice interface is skipped for now; interface-added brings it back here
    // when one appears.
    ObjectOwner<MMModemVoice> voice(mm_object_get_modem_voice(MM_OBJECT(object)));
    if (!voice) {
        return;
    }
    modems_[path] =
        std::make_unique<ModemCalls>(voice.get(), [this](bool changed) { modem_news(changed); });
}

void ModemCallMonitor::drop_modem(GDBusObject *object) {
    const auto modem = modems_.find(g_dbus_object_get_object_path(object));
    if (modem == modems_.end()) {
        return;
    }
    // A removed modem that had calls is a change. One without calls still re-checks, since it may
    // have been the last unsettled modem holding back a pending tell.
    const bool had_calls = modem->second->has_calls();
    modems_.erase(modem);
    modem_news(had_calls);
}

void ModemCallMonitor::modem_news(bool changed) {
    // Changes accumulate: news from one modem stays untold while another is unsettled.
    untold_ = untold_ || changed;
    tell_when_settled();
}

void ModemCallMonitor::tell_when_settled() {
    if (!untold_) {
        return;
    }
    bool active = false;
    for (const auto &[path, calls] : modems_) {
        // Example: modem A is settled with an active call and modem B is not settled, so nothing
        // is told. When B settles and sends news, true is told.
        if (!calls->settled()) {
            return;
        }
        active = active || calls->any_active();
    }
    untold_ = false;
    listener_.call_read(active);
}

void ModemCallMonitor::on_object_added(GDBusObjectManager *, GDBusObject *object, gpointer self) {
    monitor(self).follow_modem(object);
}

void ModemCallMonitor::on_object_removed(GDBusObjectManager *, GDBusObject *object, gpointer self) {
    monitor(self).drop_modem(object);
}

void ModemCallMonitor::on_interface_added(GDBusObjectManager *, GDBusObject *object,
                                          GDBusInterface *, gpointer self) {
    monitor(self).follow_modem(object);
}

/* A modem that lost its voice interface has no calls any more. */
void ModemCallMonitor::on_interface_removed(GDBusObjectManager *, GDBusObject *object,
                                            GDBusInterface *interface, gpointer self) {
    const GDBusInterfaceInfo *info = g_dbus_interface_get_info(interface);
    // Only losing the voice interface drops the modem. Other interfaces, or missing info, leave it
    // followed.
    if (info != nullptr && g_strcmp0(info->name, kVoiceInterface) == 0) {
        monitor(self).drop_modem(object);
    }
}

} // namespace kesa
