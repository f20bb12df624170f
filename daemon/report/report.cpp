/*
 * Writes the daemon's messages in fixed forms: errors and file faults go to standard error with
 * the "kesad: ERROR:" prefix, plain and formatted lines to standard error, answers to standard
 * output, and warnings through the GLib log. The fatal forms print first, then throw FatalError
 * with status 1.
 */
#include "report/report.h"

#include <cstdarg>
#include <cstdio>

namespace kesa::report {

namespace {

// Keeps a null message or detail from reaching %s.
const char *or_null(const char *text) {
    return text != nullptr ? text : "(null)";
}

} // namespace

void error(const char *message, const char *detail) {
    fprintf(stderr, "kesad: ERROR: %s (%s)\n", or_null(message), or_null(detail));
}

void fatal(const char *message, const char *detail) {
    error(message, detail);
    throw FatalError{1};
}

void fatal_in_file(const char *path, unsigned line, const char *fault) {
    if (line == 0) {
        fprintf(stderr, "kesad: ERROR: %s: %s\n", or_null(path), or_null(fault));
    } else {
        fprintf(stderr, "kesad: ERROR: %s:%u: %s\n", or_null(path), line, or_null(fault));
    }
    throw FatalError{1};
}

void system_error(const char *message) {
    perror(message);
}

void failure(const char *message, const char *reason) {
    fprintf(stderr, "%s: %s\n", message, reason);
}

// Flushing here makes a failed write show in the result; true only when both the write and the
// flush succeed.
bool answer(const char *text) {
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

void line(const char *text) {
    fprintf(stderr, "%s\n", text);
}

void formatted_line(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
}

void warning(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    g_logv(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, format, arguments);
    va_end(arguments);
}

} // namespace kesa::report
