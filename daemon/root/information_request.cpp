/*
 * Builds the text for `kesad --help` or `kesad --version`, and returns nothing for any other
 * command line.
 */
#include "root/information_request.h"

#include <glib.h>

#include <string_view>

#include "kesa_names.h"
#include "root/configuration_file.h"

namespace kesa {

namespace {

std::string help_text() {
    // g_strdup_printf puts the service name, the configuration file and the variable that
    // overrides it into the usage text.
    gchar *text = g_strdup_printf(
        "Usage: kesad [-d]\n"
        "The FM transmitter service: owns the transmitter and publishes it on the D-Bus system\n"
        "bus as %s. The bus or systemd starts it; it ends itself when idle.\n"
        "\n"
        "  -d          detach from the terminal\n"
        "  --help      print this help and exit\n"
        "  --version   print the version and exit\n"
        "\n"
        "Configuration: %s, or the file %s names.\n"
        "See kesad(8).\n",
        KESA_SERVICE_NAME, kConfigurationFile, kConfigurationVariable);
    // The text is copied into a std::string so that the GLib buffer can be freed before returning.
    std::string owned(text);
    g_free(text);
    return owned;
}

} // namespace

std::optional<std::string> information_request(int argc, char **argv) {
    // Only a single argument counts, so `kesad --help -d` or `kesad -d --help` starts the daemon
    // instead.
    if (argc != 2) {
        return std::nullopt;
    }
    const std::string_view argument(argv[1]);
    if (argument == "--help") {
        return help_text();
    }
    if (argument == "--version") {
        return std::string("kesad ") + KESA_VERSION + "\n";
    }
    return std::nullopt;
}

} // namespace kesa
