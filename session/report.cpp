/*
 * Writes each report as one flushed line on standard error.
 */
#include "report.h"

#include <cstdio>

namespace kesasession {

void report(const std::string &text) {
    std::fprintf(stderr, "kesa-session: %s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace kesasession
