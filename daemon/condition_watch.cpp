/*
 * Connects the daemon to outside conditions in a fixed order: the headphone jack, device mode and
 * call signals, the initial device mode, the USB port and the charger signals. After connecting
 * each watched signal, its handler is also called once with null arguments to pick up the current
 * state. Any proxy that cannot be made, or an unreadable initial mode, stops the remaining steps,
 * so later watchers are never connected.
 */
#include "condition_watch.h"

#include <cstring>

#include "conditions.h"
#include "digit_file.h"
#include "glib_owners.h"
#include "kesa-marshallers.h"
#include "startup.h"

namespace {

/* Makes a proxy, or reports the failure and puts the object in state "error". */
DBusGProxy *watch_proxy(DBusGConnection *connection, KesaObject *obj, const char *name,
                        const char *path, const char *interface) {
    DBusGProxy *proxy = dbus_g_proxy_new_for_name(connection, name, path, interface);
    if (proxy == nullptr) {
        // A missing proxy also puts the object in state "error", and the caller returns at once.
        report_error("Couldn't create the proxy object", "Unknown(dbus_g_proxy_new_for_name)",
                     false);
        kesa_object_set_state(obj, "error");
    }
    return proxy;
}

void watch_hal_condition(DBusGProxy *proxy, GCallback handler, KesaObject *obj) {
    dbus_g_proxy_add_signal(proxy, "Condition", G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(proxy, "Condition", handler, obj, nullptr);
}

/* The device mode at start: anything but "normal" is offline. False when it cannot be had. */
bool read_initial_device_mode(DBusGProxy *requests, KesaObject *obj) {
    kesa::ErrorSlot error; /* discarded: the report carries no detail */
    gchar *reply = nullptr;
    // The call is synchronous and blocks until the mode service replies.
    if (!dbus_g_proxy_call(requests, "get_device_mode", error.out(), G_TYPE_STRING,
                           kModeRequestInterface, G_TYPE_INVALID, G_TYPE_STRING, &reply,
                           G_TYPE_INVALID)) {
        report_error("Unable to get device state", "", false);
        return false;
    }
    kesa::StringOwner mode(reply);
    // A null reply counts as offline. This only ever sets offline; a "normal" mode leaves the flag
    // as it was.
    if (!mode || std::strcmp(mode.get(), "normal") != 0) {
        obj->offline = 1;
    }
    return true;
}

int read_with_fallback(const char *attribute, const char *fallback) {
    int value = read_digit_file(attribute);
    // A negative result from the first attribute means unreadable, and only then is the fallback
    // path read.
    return value < 0 ? read_untrusted_digit_file(fallback) : value;
}

/* A powered USB port means a charger is connected. */
void read_usb_supply(KesaObject *obj) {
    // Zero or a negative reading from both paths means no supply, and the charger state is left
    // alone.
    if (read_with_fallback(kVbusAttribute, kVbusFallback) <= 0) {
        return;
    }
    /* The charger attribute is read for completeness; the supply alone decides the flag. */
    read_with_fallback(kChargerAttribute, kChargerFallback);
    // This handler is the same one the battery signal uses, called with no proxy, so a charger
    // present at start is handled as if just connected.
    on_charger_connected(nullptr, obj);
}

} // namespace

void start_condition_watchers(DBusGConnection *connection, KesaObject *obj) {
    DBusGProxy *jack = watch_proxy(connection, obj, kHalName, kJackDevicePath, kHalDeviceInterface);
    if (jack == nullptr) {
        return;
    }
    watch_hal_condition(jack, G_CALLBACK(on_jack_condition), obj);
    // The null proxy and strings let the handler read the jack's current state, since no signal
    // has arrived yet.
    on_jack_condition(nullptr, nullptr, nullptr, obj);

    DBusGProxy *mode_signals =
        watch_proxy(connection, obj, kModeControlName, kModeSignalPath, kModeSignalInterface);
    if (mode_signals == nullptr) {
        return;
    }
    dbus_g_proxy_add_signal(mode_signals, "sig_device_mode_ind", G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(mode_signals, "sig_device_mode_ind", G_CALLBACK(on_device_mode),
                                obj, nullptr);
    // The VOID:STRING,STRING marshaller must be registered before the two-string signal is added,
    // or the proxy cannot deliver it.
    dbus_g_object_register_marshaller(g_cclosure_user_marshal_VOID__STRING_STRING, G_TYPE_NONE,
                                      G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_add_signal(mode_signals, "sig_call_state_ind", G_TYPE_STRING, G_TYPE_STRING,
                            G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(mode_signals, "sig_call_state_ind", G_CALLBACK(on_call_state), obj,
                                nullptr);

    DBusGProxy *mode_requests =
        watch_proxy(connection, obj, kModeControlName, kModeRequestPath, kModeRequestInterface);
    // An unreadable initial mode stops the setup here, so USB and charger watching are never
    // connected.
    if (mode_requests == nullptr || !read_initial_device_mode(mode_requests, obj)) {
        return;
    }

    DBusGProxy *usb = watch_proxy(connection, obj, kHalName, kUsbDevicePath, kHalDeviceInterface);
    if (usb == nullptr) {
        return;
    }
    watch_hal_condition(usb, G_CALLBACK(on_usb_condition), obj);
    on_usb_condition(nullptr, nullptr, nullptr, obj);

    DBusGProxy *battery =
        watch_proxy(connection, obj, kBatteryName, kBatterySignalPath, kBatterySignalInterface);
    if (battery == nullptr) {
        return;
    }
    dbus_g_proxy_add_signal(battery, "charger_connected", G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(battery, "charger_connected", G_CALLBACK(on_charger_connected), obj,
                                nullptr);
    dbus_g_proxy_add_signal(battery, "charger_disconnected", G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(battery, "charger_disconnected",
                                G_CALLBACK(on_charger_disconnected), obj, nullptr);

    // Runs last, after the charger signals are connected, so a charger present at start is counted
    // once.
    read_usb_supply(obj);
}
