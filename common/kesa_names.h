/* Names on the system bus shared by the daemon and its clients. */
#ifndef KESA_NAMES_H
#define KESA_NAMES_H

#define KESA_SERVICE_NAME "com.kavri.KESa"
#define KESA_OBJECT_PATH "/com/kavri/kesa/default"
#define KESA_DEVICE_INTERFACE "com.kavri.KESa.Device"
#define KESA_PROPERTIES_INTERFACE "org.freedesktop.DBus.Properties"
#define KESA_POLICY_INTERFACE "com.kavri.policy"

#endif
