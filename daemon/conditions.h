/* The handset's conditions (headphones, USB, device mode, calls, charger) and what they do
 * to the transmitter. */
#ifndef KESA_CONDITIONS_H
#define KESA_CONDITIONS_H

#include "kesa_object.h"

/* Bus name and device interface that query_hal_property uses for each jack and USB query. */
constexpr const char *kHalName = "org.freedesktop.Hal";
constexpr const char *kHalDeviceInterface = "org.freedesktop.Hal.Device";
/* HAL device whose input.jack.type list is read on every jack signal. */
constexpr const char *kJackDevicePath =
    "/org/freedesktop/Hal/devices/platform_soc_audio_logicaldev_input";
/* HAL device whose usb_device.mode is read on every USB signal. */
constexpr const char *kUsbDevicePath = "/org/freedesktop/Hal/devices/usb_device_1d6b_2_musb_hdrc";

/* D-Bus signal handlers whose last argument is the KesaObject passed as user data. */
void on_jack_condition(DBusGProxy *proxy, const char *name, const char *details, gpointer obj);
void on_usb_condition(DBusGProxy *proxy, const char *name, const char *details, gpointer obj);
void on_device_mode(DBusGProxy *proxy, const char *mode, gpointer obj);
void on_call_state(DBusGProxy *proxy, const char *call_state, const char *second, gpointer obj);
void on_charger_connected(DBusGProxy *proxy, gpointer obj);
void on_charger_disconnected(DBusGProxy *proxy, gpointer obj);

#endif
