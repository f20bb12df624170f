/*
 * Watches the handset's conditions over dbus-glib and passes each reading straight to the
 * listener. start builds the proxies one at a time, each followed by its signal hookups and, where
 * there is one, a first reading; the first proxy that cannot be made, or a failed device-mode
 * query, ends it. The handlers are static and get the monitor back through the user data. HAL's
 * Condition signals only prompt a fresh property query, while the mode, call and charger signals
 * carry the value itself.
 */
#include "monitors/handset/condition_monitor.h"

#include <cstring>

#include "kesa-marshallers.h"
#include "report/report.h"
#include "monitors/handset/usb_supply.h"

namespace kesa {

namespace {

// A null text counts as unequal, so a missing reply or argument reads as not "normal", not
// "b_idle" and not "active".
bool equals(const char *text, const char *expected) {
    return text != nullptr && std::strcmp(text, expected) == 0;
}

ConditionMonitor &monitor(gpointer data) {
    return *static_cast<ConditionMonitor *>(data);
}

// Both HAL handlers ignore the two string arguments and query the property again.
void watch_hal_condition(DBusGProxy *proxy, GCallback handler, gpointer self) {
    dbus_g_proxy_add_signal(proxy, "Condition", G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(proxy, "Condition", handler, self, nullptr);
}

/* Asks HAL for one property of a device through a proxy made for this query alone.
 * The reply is read with the given type into reply. */
bool query_hal_property(DBusGConnection *connection, const char *device_path, const char *property,
                        GType reply_type, gpointer reply) {
    // A proxy made for each query and held only until this function returns.
    ObjectOwner<DBusGProxy> proxy(
        dbus_g_proxy_new_for_name(connection, kHalName, device_path, kHalDeviceInterface));
    if (!proxy) {
        report::error(text::kNoProxy, text::kProxyNotMade);
        return false;
    }
    ErrorSlot error; /* the caller reports the failure; the reason is not shown */
    return dbus_g_proxy_call(proxy.get(), "GetPropertyString", error.out(), G_TYPE_STRING, property,
                             G_TYPE_INVALID, reply_type, reply, G_TYPE_INVALID);
}

} // namespace

// Replaces whatever the slot held. On failure the slot is left empty and null comes back after the
// report, for start to stop on.
DBusGProxy *ConditionMonitor::make_proxy(ObjectOwner<DBusGProxy> &slot, const char *name,
                                         const char *path, const char *interface) {
    slot.reset(dbus_g_proxy_new_for_name(connection_, name, path, interface));
    if (!slot) {
        report::error(text::kNoProxy, text::kProxyNotMade);
    }
    return slot.get();
}

bool ConditionMonitor::start() {
    DBusGProxy *jack = make_proxy(jack_, kHalName, kJackDevicePath, kHalDeviceInterface);
    if (jack == nullptr) {
        return false;
    }
    // The handler is connected before the first reading, so a change that comes after the reading
    // still reaches it.
    watch_hal_condition(jack, G_CALLBACK(on_jack_condition), this);
    read_jack();

    DBusGProxy *mode_signals =
        make_proxy(mode_signals_, kModeControlName, kModeSignalPath, kModeSignalInterface);
    if (mode_signals == nullptr) {
        return false;
    }
    dbus_g_proxy_add_signal(mode_signals, "sig_device_mode_ind", G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(mode_signals, "sig_device_mode_ind", G_CALLBACK(on_device_mode),
                                this, nullptr);
    // Registers a marshaller so dbus-glib can deliver signals with two string arguments, such as
    // sig_call_state_ind, to their handlers.
    dbus_g_object_register_marshaller(g_cclosure_user_marshal_VOID__STRING_STRING, G_TYPE_NONE,
                                      G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_add_signal(mode_signals, "sig_call_state_ind", G_TYPE_STRING, G_TYPE_STRING,
                            G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(mode_signals, "sig_call_state_ind", G_CALLBACK(on_call_state), this,
                                nullptr);

    if (make_proxy(mode_requests_, kModeControlName, kModeRequestPath, kModeRequestInterface) ==
        nullptr) {
        return false;
    }
    // A failed query was reported already. Set-up stops here but still counts as started, so USB,
    // battery and supply are not watched.
    if (!read_initial_device_mode()) {
        return true;
    }

    DBusGProxy *usb = make_proxy(usb_, kHalName, kUsbDevicePath, kHalDeviceInterface);
    if (usb == nullptr) {
        return false;
    }
    watch_hal_condition(usb, G_CALLBACK(on_usb_condition), this);
    read_usb();

    DBusGProxy *battery =
        make_proxy(battery_, kBatteryName, kBatterySignalPath, kBatterySignalInterface);
    if (battery == nullptr) {
        return false;
    }
    dbus_g_proxy_add_signal(battery, "charger_connected", G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(battery, "charger_connected", G_CALLBACK(on_charger_connected),
                                this, nullptr);
    dbus_g_proxy_add_signal(battery, "charger_disconnected", G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(battery, "charger_disconnected",
                                G_CALLBACK(on_charger_disconnected), this, nullptr);

    // Only a powered supply is told at start; otherwise the charger state waits for the battery
    // service's signals.
    if (usb_supply_powered()) {
        listener_.charger_read(true);
    }
    return true;
}

/* The device mode at start: anything but "normal" is offline. False when it cannot be had. */
bool ConditionMonitor::read_initial_device_mode() {
    ErrorSlot error; /* discarded: the report carries no detail */
    gchar *reply = nullptr;
    if (!dbus_g_proxy_call(mode_requests_.get(), "get_device_mode", error.out(), G_TYPE_STRING,
                           kModeRequestInterface, G_TYPE_INVALID, G_TYPE_STRING, &reply,
                           G_TYPE_INVALID)) {
        report::error(text::kNoDeviceState, "");
        return false;
    }
    StringOwner mode(reply);
    // Only a mode other than "normal", or a null reply, is told (as offline); "normal" tells
    // nothing at start.
    if (!equals(mode.get(), "normal")) {
        listener_.device_mode_read(true);
    }
    return true;
}

void ConditionMonitor::read_jack() {
    gchar **reply = nullptr;
    if (!query_hal_property(connection_, kJackDevicePath, "input.jack.type", G_TYPE_STRV, &reply)) {
        report::error(text::kNoHeadphoneState, "");
        return;
    }
    StrvOwner jack_types(reply);
    // Headphones are in when HAL lists at least one jack type. An empty list or a null reply reads
    // as none.
    listener_.headphones_read(jack_types && jack_types.get()[0] != nullptr);
}

void ConditionMonitor::read_usb() {
    gchar *reply = nullptr;
    if (!query_hal_property(connection_, kUsbDevicePath, "usb_device.mode", G_TYPE_STRING,
                            &reply)) {
        report::error(text::kNoDeviceState, "");
        return;
    }
    StringOwner mode(reply);
    // Any mode but "b_idle", a null reply included, reads as USB in use.
    listener_.usb_read(!equals(mode.get(), "b_idle"));
}

void ConditionMonitor::on_jack_condition(DBusGProxy *, const char *, const char *, gpointer self) {
    monitor(self).read_jack();
}

void ConditionMonitor::on_usb_condition(DBusGProxy *, const char *, const char *, gpointer self) {
    monitor(self).read_usb();
}

// Unlike the start-up read, every signal is told, with "normal" as false.
void ConditionMonitor::on_device_mode(DBusGProxy *, const char *mode, gpointer self) {
    monitor(self).listener_.device_mode_read(!equals(mode, "normal"));
}

// Only a first argument of exactly "active" counts; the second is ignored.
void ConditionMonitor::on_call_state(DBusGProxy *, const char *state, const char *, gpointer self) {
    monitor(self).listener_.call_read(equals(state, "active"));
}

void ConditionMonitor::on_charger_connected(DBusGProxy *, gpointer self) {
    monitor(self).listener_.charger_read(true);
}

void ConditionMonitor::on_charger_disconnected(DBusGProxy *, gpointer self) {
    monitor(self).listener_.charger_read(false);
}

} // namespace kesa
