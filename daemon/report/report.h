/* The one place where the daemon prints: every line goes through these functions, in the
 * form its readers (logs, tests, operators) know, and a failed start-up ends here. */
#ifndef KESA_REPORT_H
#define KESA_REPORT_H

#include <glib.h>

#include "report/messages.h"

namespace kesa::report {

/* Thrown by fatal() and caught by the composition root, which unwinds and returns status. */
struct FatalError {
    int status;
};

/* "kesad: ERROR: message (detail)"; an absent message or detail prints as "(null)". */
void error(const char *message, const char *detail);

/* error(), then the daemon ends with status 1. Only start-up code that the composition root
 * calls directly may use it: it throws, and no C callback may lie in between. */
[[noreturn]] void fatal(const char *message, const char *detail);

/* "kesad: ERROR: file:line: fault" (without the line when it is 0), then the daemon ends with
 * status 1, as fatal() does. */
[[noreturn]] void fatal_in_file(const char *path, unsigned line, const char *fault);

/* "message: <the reason of errno>", as perror prints it. */
void system_error(const char *message);

/* "message: reason", for a failure whose reason comes from a library's error. */
void failure(const char *message, const char *reason);

/* text on standard output, for an answer the caller asked for (help, version); false when it
 * could not be written. */
bool answer(const char *text);

/* A line of its own on standard error. */
void line(const char *text);
/* The same, formatted as printf does. */
void formatted_line(const char *format, ...) G_GNUC_PRINTF(1, 2);

/* A warning of the GLib log. */
void warning(const char *format, ...) G_GNUC_PRINTF(1, 2);

} // namespace kesa::report

#endif
