/*
 * Handles the handset's condition signals. Each handler records one flag on the KesaObject
 * (headphones_connected, usb_connected, call_active, offline or charger_connected) and changes the
 * transmitter only when it is "enabled". The jack and USB handlers ignore their signal arguments
 * and ask HAL again for the current property. Clearing one of the three suspending conditions
 * resumes a suspended transmitter only when the other two flags are also clear. Charger changes
 * only reapply the calibrated power level.
 */
#include "conditions.h"

#include <cstring>

#include "announce.h"
#include "enable.h"
#include "glib_owners.h"
#include "startup.h"
#include "suspension.h"
#include "transmitter.h"

namespace {

// Reported when dbus_g_proxy_new_for_name gives no proxy, before any HAL call is tried.
constexpr const char *kNoProxy = "Couldn't create the proxy object";
constexpr const char *kNoProxyDetail = "Unknown(dbus_g_proxy_new_for_name)";

// A null text never matches. So a null mode counts as not "normal", a null call state as not
// "active", and a null USB mode as not "b_idle".
bool equals(const char *text, const char *expected) {
    return text != nullptr && std::strcmp(text, expected) == 0;
}

KesaObject *as_object(gpointer data) {
    return static_cast<KesaObject *>(data);
}

/* Asks HAL for one property of a device through a proxy made for this query alone.
 * The reply is read with the given type into reply. */
bool query_hal_property(KesaObject *obj, const char *device_path, const char *property,
                        GType reply_type, gpointer reply) {
    // The proxy is made for this one query and released by its owner on return, so nothing is held
    // between signals.
    kesa::ObjectOwner<DBusGProxy> proxy(
        dbus_g_proxy_new_for_name(obj->bus_connection, kHalName, device_path, kHalDeviceInterface));
    if (!proxy) {
        report_error(kNoProxy, kNoProxyDetail, false);
        return false;
    }
    kesa::ErrorSlot error; /* the caller reports the failure; the reason is not shown */
    // Returns the gboolean from dbus_g_proxy_call unchanged. Callers therefore see false both for
    // a missing proxy and for a failed call, and report both the same way.
    return dbus_g_proxy_call(proxy.get(), "GetPropertyString", error.out(), G_TYPE_STRING, property,
                             G_TYPE_INVALID, reply_type, reply, G_TYPE_INVALID);
}

/* A cleared condition switches a suspended transmitter back on when neither of the other
 * two suspending conditions holds. */
void resume_unless(KesaObject *obj, gint other, gint another) {
    // Only the value 1 of suspended counts. Example: unplugging headphones while usb_connected is
    // 1 leaves the transmitter suspended.
    if (obj->suspended == 1 && !other && !another) {
        resume_transmitter(obj);
    }
}

} // namespace

void on_jack_condition(DBusGProxy *, const char *, const char *, gpointer data) {
    KesaObject *obj = as_object(data);
    gchar **reply = nullptr;
    if (!query_hal_property(obj, kJackDevicePath, "input.jack.type", G_TYPE_STRV, &reply)) {
        report_error("Unable to get headphone connector state", "", false);
        return;
    }
    kesa::StrvOwner jack_types(reply);
    // Plugged means HAL returned a list with at least one entry. A null reply or an empty list
    // counts as unplugged.
    bool plugged = jack_types && jack_types.get()[0] != nullptr;
    if (plugged) {
        obj->headphones_connected = 1;
        // The flag is set in every state, so a later resume check still sees it; suspension
        // happens only from "enabled".
        if (kesa_object_state_is(obj, "enabled")) {
            suspend_transmitter(obj, "kesa_ni_cable_error");
        }
    } else {
        obj->headphones_connected = 0;
        resume_unless(obj, obj->usb_connected, obj->call_active);
    }
}

void on_usb_condition(DBusGProxy *, const char *, const char *, gpointer data) {
    KesaObject *obj = as_object(data);
    gchar *reply = nullptr;
    if (!query_hal_property(obj, kUsbDevicePath, "usb_device.mode", G_TYPE_STRING, &reply)) {
        report_error("Unable to get device state", "", false);
        return;
    }
    kesa::StringOwner mode(reply);
    // Every mode other than "b_idle", including a null reply, counts as a USB connection.
    bool idle = equals(mode.get(), "b_idle");
    if (!idle) {
        obj->usb_connected = 1;
        if (kesa_object_state_is(obj, "enabled")) {
            suspend_transmitter(obj, "kesa_ni_usb_error");
        }
    } else {
        obj->usb_connected = 0;
        resume_unless(obj, obj->headphones_connected, obj->call_active);
    }
}

void on_device_mode(DBusGProxy *, const char *mode, gpointer data) {
    KesaObject *obj = as_object(data);
    // Going back to "normal" clears the flag but does not switch the transmitter back on.
    if (equals(mode, "normal")) {
        obj->offline = 0;
        return;
    }
    obj->offline = 1;
    if (kesa_object_state_is(obj, "enabled")) {
        // Leaving normal mode switches an enabled transmitter off rather than suspending it, so
        // resume_unless never brings it back.
        set_enabled(obj, FALSE);
        queue_announcement_pair(obj);
    }
}

void on_call_state(DBusGProxy *, const char *call_state, const char *, gpointer data) {
    KesaObject *obj = as_object(data);
    if (equals(call_state, "active")) {
        obj->call_active = 1;
        if (kesa_object_state_is(obj, "enabled")) {
            // A call suspends with no reason text, unlike the jack and USB cases.
            suspend_transmitter(obj, nullptr);
        }
    } else {
        obj->call_active = 0;
        resume_unless(obj, obj->usb_connected, obj->headphones_connected);
    }
}

// Both charger handlers pass the same calibrated level. In any state other than "enabled" only the
// flag changes.
static void reapply_power_level(KesaObject *obj) {
    if (kesa_object_state_is(obj, "enabled")) {
        set_power_level(obj, obj->calibrated_power_level);
    }
}

void on_charger_connected(DBusGProxy *, gpointer data) {
    KesaObject *obj = as_object(data);
    obj->charger_connected = 1;
    reapply_power_level(obj);
}

void on_charger_disconnected(DBusGProxy *, gpointer data) {
    KesaObject *obj = as_object(data);
    obj->charger_connected = 0;
    reapply_power_level(obj);
}
