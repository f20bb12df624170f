/*
 * Runs the daemon from start to main loop. It prepares the process (optional daemonizing with
 * "-d", message catalogue, locale, and DISPLAY and session-bus variables that are set only when
 * absent), then creates the object and main loop, connects to the system bus, claims the service
 * name and registers the object. Next it starts the watchers, mixer, audio context and name-owner
 * signal, and then starts the device. Any failure before the loop either ends the process through
 * report_error or returns 1. While the transmitter is not enabled, a 60-second timer ends the
 * process through idle_exit, which releases the object's resources and exits with status 0.
 */
#include "startup.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <unistd.h>

#include "announce.h"
#include "audio.h"
#include "condition_watch.h"
#include "device_startup.h"
#include "glib_owners.h"
#include "kesa_names.h"
#include "mixer.h"
#include "startup_files.h"

namespace {

constexpr const char *kTextDomain = "pelo-fm-transmitter";
constexpr const char *kLocaleDirectory = "/usr/share/locale";
constexpr const char *kOutOfMemory = "Unknown(OOM?)";
// A RequestName reply of 1 means primary ownership; with flags 0 the request can instead be queued
// behind another owner, which is treated as fatal.
constexpr guint kPrimaryOwner = 1;

void prepare_process(int argc, char **argv) {
    // "-d" counts only as the first argument. daemon(0, 0) changes the working directory to / and
    // sends the standard streams to /dev/null, so the relative session-bus file is then read from
    // / and later error reports go nowhere.
    if (argc > 1 && std::strcmp(argv[1], "-d") == 0 && daemon(0, 0) == -1) {
        report_error("Failed to daemonize", kOutOfMemory, true);
    }
    bindtextdomain(kTextDomain, kLocaleDirectory);
    // When the locale file has no "LANG=" line or cannot be read, "en_GB" is used.
    setlocale(LC_ALL, locale_from_file(kLocaleFile).c_str());
    // FALSE keeps any value already in the environment, here and for the bus address below.
    g_setenv("DISPLAY", ":0.0", FALSE);
    if (std::optional<std::string> address = session_bus_address_from_file(kSessionBusFile)) {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), FALSE);
    }
}

DBusGConnection *connect_system_bus() {
    kesa::ErrorSlot error;
    DBusGConnection *connection = dbus_g_bus_get(DBUS_BUS_SYSTEM, error.out());
    if (error) {
        report_error("Couldn't connect to the System bus", error->message, true);
    }
    return connection;
}

/* Claims the service name; anything but primary ownership ends the process. */
DBusGProxy *claim_service_name(DBusGConnection *connection) {
    DBusGProxy *bus_proxy = dbus_g_proxy_new_for_name(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS);
    if (bus_proxy == nullptr) {
        report_error("Failed to get a proxy for D-Bus", "Unknown(dbus_g_proxy_new_for_name)", true);
    }
    kesa::ErrorSlot error;
    guint result = 0;
    // The arguments are the service name and flags 0, and the reply is one unsigned integer.
    if (!dbus_g_proxy_call(bus_proxy, "RequestName", error.out(), G_TYPE_STRING, KESA_SERVICE_NAME,
                           G_TYPE_UINT, 0, G_TYPE_INVALID, G_TYPE_UINT, &result, G_TYPE_INVALID)) {
        // The error slot can be empty, in which case the detail prints as "(null)".
        report_error("D-Bus.RequestName RPC failed", error ? error->message : nullptr, true);
    }
    if (result != kPrimaryOwner) {
        report_error("Failed to get the primary well-known name.", "RequestName result != 1", true);
    }
    return bus_proxy;
}

void watch_name_owners(DBusGProxy *bus_proxy, KesaObject *obj) {
    // dbus-glib needs the signal's signature declared before a handler can be connected.
    dbus_g_proxy_add_signal(bus_proxy, "NameOwnerChanged", G_TYPE_STRING, G_TYPE_STRING,
                            G_TYPE_STRING, G_TYPE_INVALID);
    dbus_g_proxy_connect_signal(bus_proxy, "NameOwnerChanged", G_CALLBACK(on_name_owner_changed),
                                obj, nullptr);
}

} // namespace

void report_error(const char *message, const char *detail, bool exit_process) {
    fprintf(stderr, "kesad: ERROR: %s (%s)\n", message != nullptr ? message : "(null)",
            detail != nullptr ? detail : "(null)");
    if (exit_process) {
        exit(1);
    }
}

gboolean idle_exit(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    // Each resource is released only if start-up got as far as creating it.
    if (obj->mixer != nullptr) {
        snd_mixer_close(obj->mixer);
    }
    if (obj->pa_context != nullptr) {
        pa_context_disconnect(obj->pa_context);
    }
    if (obj->gconf_client != nullptr) {
        g_object_unref(obj->gconf_client);
    }
    if (obj->bus_connection != nullptr) {
        dbus_g_connection_unref(obj->bus_connection);
    }
    // exit never returns, so the timer's return value does not matter.
    exit(0);
}

void arm_idle_exit_timer(KesaObject *obj) {
    // Removing the armed timer first keeps only one idle-exit timer, so each arming restarts the
    // 60 seconds.
    kesa_object_remove_timer(&obj->idle_exit_timer);
    obj->idle_exit_timer = g_timeout_add(kIdleExitDelayMs, idle_exit, obj);
}

void arm_idle_exit_if_idle(KesaObject *obj) {
    // While suspended is set, an automatic switch-on may still come, so the process must stay.
    if (!kesa_object_state_is(obj, "enabled") && obj->suspended == 0) {
        arm_idle_exit_timer(obj);
    }
}

int run_daemon(int argc, char **argv) {
    prepare_process(argc, argv);
    auto *obj = static_cast<KesaObject *>(g_object_new(KESA_TYPE_OBJECT, nullptr));
    if (obj == nullptr) {
        report_error("Failed to create one Value instance.", kOutOfMemory, true);
    }
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    if (loop == nullptr) {
        report_error("Couldn't create GMainLoop", kOutOfMemory, true);
    }
    DBusGConnection *connection = connect_system_bus();
    DBusGProxy *bus_proxy = claim_service_name(connection);
    // Stored so that idle_exit can release the connection.
    obj->bus_connection = connection;
    obj->gconf_client = gconf_client_get_default();
    // The object is exported only after the name is held, so callers reach this process.
    dbus_g_connection_register_g_object(connection, KESA_OBJECT_PATH, G_OBJECT(obj));
    start_condition_watchers(connection, obj);
    open_mixer(obj);
    register_pa(obj);
    watch_name_owners(bus_proxy, obj);
    // Any start-up step above can leave the object in the "error" state; the loop is then never
    // run.
    if (kesa_object_state_is(obj, "error")) {
        return 1;
    }
    if (start_device(obj) == Result::failed) {
        return 1;
    }
    send_policy_info(obj);
    // A daemon that starts switched off ends after kIdleExitDelayMs unless it is switched on
    // first.
    if (!kesa_object_state_is(obj, "enabled")) {
        arm_idle_exit_timer(obj);
    }
    // This returns only if the loop is quit.
    g_main_loop_run(loop);
    return 0;
}
