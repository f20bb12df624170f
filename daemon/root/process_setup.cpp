/*
 * Prepares the process before the daemon proper starts: it detaches when asked, binds the message
 * catalog, sets the locale from a file, and sets the display and session bus variables that
 * libraries read.
 */
#include "root/process_setup.h"

#include <glib.h>

#include <clocale>
#include <cstring>
#include <libintl.h>
#include <unistd.h>

#include "report/report.h"
#include "root/startup_files.h"

namespace kesa {

namespace {

constexpr const char *kTextDomain = "pelo-fm-transmitter";
constexpr const char *kLocaleDirectory = "/usr/share/locale";

} // namespace

void prepare_process(int argc, char **argv) {
    // daemon(0, 0) also changes the working directory to "/", so after "-d" the relative session
    // bus file is looked for there.
    if (argc > 1 && std::strcmp(argv[1], "-d") == 0 && daemon(0, 0) == -1) {
        report::fatal(text::kFailedToDaemonize, text::kOutOfMemory);
    }
    bindtextdomain(kTextDomain, kLocaleDirectory);
    setlocale(LC_ALL, locale_from_file(kLocaleFile).c_str());
    // FALSE keeps any DISPLAY or bus address already in the environment.
    g_setenv("DISPLAY", ":0.0", FALSE);
    if (std::optional<std::string> address = session_bus_address_from_file(kSessionBusFile)) {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), FALSE);
    }
}

} // namespace kesa
