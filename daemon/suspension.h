/* Automatic switch-off with a later automatic switch-on, and the timers that end them. */
#ifndef KESA_SUSPENSION_H
#define KESA_SUSPENSION_H

#include "kesa_object.h"

constexpr guint kResumeWindowSeconds = 300;

/* Switches off, announces, and opens the resume window. error_id, when given, is sent as
 * the "error" signal before anything is switched. */
void suspend_transmitter(KesaObject *obj, const char *error_id);

/* Closes the resume window, switches on (refused while a blocking flag is set) and announces. */
void resume_transmitter(KesaObject *obj);

/* The resume window ended: no automatic switch-on any more. */
gboolean on_suspend_timeout(gpointer obj);

/* A transmitter that stayed silent for the auto-off delay is suspended. */
gboolean on_auto_off_timeout(gpointer obj);

#endif
