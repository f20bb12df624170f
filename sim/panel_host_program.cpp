/*
 * Runs kesa-panel-host as a line program and reads back what it prints. The child's environment
 * starts from server_environment(), then takes the handset's client variables, then DISPLAY, each
 * overriding what came before.
 */
#include "panel_host_program.h"

namespace sim {

namespace {

Environment panel_environment(Handset &handset, const std::string &display) {
    Environment environment = server_environment();
    for (const auto &[name, value] : handset.client_environment()) {
        environment[name] = value;
    }
    environment["DISPLAY"] = display;
    return environment;
}

} // namespace

PanelHostProgram::PanelHostProgram(Handset &handset, const std::string &display)
    : LineProgram(KESA_PANEL_HOST_PATH, "the panel host", panel_environment(handset, display),
                  {"--address", handset.system_bus().address()}) {}

std::string PanelHostProgram::shown() const {
    const std::vector<std::string> &printed = lines();
    for (auto line = printed.rbegin(); line != printed.rend(); ++line) {
        // Toast lines also begin with the window prefix, so they are skipped. Searching from the
        // newest line gives the latest window line.
        if (line->starts_with(kWindowPrefix) && !line->starts_with(kToastPrefix)) {
            return line->substr(std::string_view(kWindowPrefix).size());
        }
    }
    return {};
}

bool PanelHostProgram::screenshot(const std::filesystem::path &picture,
                                  std::chrono::milliseconds deadline) {
    // The old file is removed first so it cannot pass for the new picture; the host's "screenshot:
    // PATH" line confirms the save.
    std::filesystem::remove(picture);
    return send("screenshot " + picture.string()) &&
           wait_for_line("screenshot: " + picture.string(), deadline);
}

} // namespace sim
