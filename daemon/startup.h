/* The daemon's start-up, fatal error reports and idle exit. */
#ifndef KESA_STARTUP_H
#define KESA_STARTUP_H

#include "kesa_object.h"

constexpr guint kIdleExitDelayMs = 60000;

/* Prints "kesad: ERROR: message (detail)"; an absent detail prints as "(null)". Ends the
 * process with status 1 when exit_process is set. */
void report_error(const char *message, const char *detail, bool exit_process);

/* Timer callback: releases the mixer, the audio context, the settings client and the bus
 * connection, and ends the process with status 0. */
gboolean idle_exit(gpointer obj);

/* Arms the idle-exit timer (replacing one that is armed). */
void arm_idle_exit_timer(KesaObject *obj);

/* Arms the idle-exit timer while the transmitter is off and no automatic switch-on is pending. */
void arm_idle_exit_if_idle(KesaObject *obj);

/* The whole daemon: start-up, then the main loop. Returns the process's exit status. */
int run_daemon(int argc, char **argv);

#endif
