/* The transmitter object: the one GObject that holds all of the daemon's state. */
#ifndef KESA_OBJECT_H
#define KESA_OBJECT_H

#include <alsa/asoundlib.h>
#include <dbus/dbus-glib.h>
#include <gconf/gconf-client.h>
#include <glib-object.h>
#include <pulse/context.h>
#include <pulse/mainloop-api.h>

struct KesaObject {
    GObject parent;
    DBusGConnection *bus_connection;
    GConfClient *gconf_client;
    guint power_level;
    guint calibrated_power_level;
    guint frequency;
    guint freq_max;
    guint freq_min;
    guint freq_step;
    gchar *state;
    gchar *rds_ps;
    gchar *rds_text;
    gint offline;
    gint headphones_connected;
    gint usb_connected;
    gint sink_running;
    gint charger_connected;
    gint call_active;
    gint radio_fd;
    gint mixer_function_on;
    snd_mixer_elem_t *mixer_function_elem;
    guint idle_exit_timer;
    snd_mixer_t *mixer;
    struct pa_context *pa_context;
    pa_mainloop_api *pa_api;
    gint suspended;
    guint resume_timer;
    guint auto_off_timer;
};

struct KesaObjectClass {
    GObjectClass parent;
    guint changed_signal_id;
    guint error_signal_id;
    guint info_signal_id;
};

GType kesa_object_get_type(void);

#define KESA_TYPE_OBJECT (kesa_object_get_type())
#define KESA_OBJECT_GET_CLASS(obj)                                                                 \
    (G_TYPE_INSTANCE_GET_CLASS((obj), KESA_TYPE_OBJECT, KesaObjectClass))

/* Replaces one of the object's owned strings with a fresh copy of value. */
void kesa_object_replace_string(gchar **field, const gchar *value);

/* Sets the published state ("enabled", "disabled", "error", "n/a", ...). */
void kesa_object_set_state(KesaObject *obj, const gchar *state);

bool kesa_object_state_is(const KesaObject *obj, const gchar *state);

/* Removes the timer whose source id is held in field, if any, and clears the field. */
void kesa_object_remove_timer(guint *field);

#endif
