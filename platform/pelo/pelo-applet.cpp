/* Control-panel applet launches. A development machine has no applets: each launch is recorded
 * and printed. */
#include "pelo-internal.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// One recorded launch: application stays empty when no context was given, and data is kept as the
// bare pointer.
struct Launch {
    std::optional<std::string> application;
    std::string file;
    gpointer data;
    bool user_activated;
};

std::vector<Launch> &launches() {
    static std::vector<Launch> recorded;
    return recorded;
}

} // namespace

// A launch is recorded before the context is checked. A launch without context therefore appears
// in pelo_applet_launch_get with a null application, yet still returns PELO_INVALID. A null file
// is neither recorded nor accepted.
PeloReturn pelo_cp_plugin_execute(PeloContext *context, const gchar *file, gpointer data,
                                  gboolean user_activated) {
    if (file == nullptr) {
        g_printerr("pelo: control-panel applet launch without a file\n");
        return PELO_INVALID;
    }
    Launch launch{std::nullopt, file, data, user_activated != FALSE};
    if (context != nullptr)
        launch.application = pelo_context_application(context);
    launches().push_back(launch);
    if (context == nullptr) {
        g_printerr("pelo: cannot open control-panel applet %s: no application context\n", file);
        return PELO_INVALID;
    }
    // application was filled above, since context is not null here.
    std::printf("applet: %s would open %s (user activated: %s)\n", launch.application->c_str(),
                file, user_activated ? "yes" : "no");
    std::fflush(stdout);
    return PELO_OK;
}

guint pelo_applet_launch_count(void) {
    return static_cast<guint>(launches().size());
}

// An index out of range leaves launch unwritten and returns FALSE.
gboolean pelo_applet_launch_get(guint index, PeloAppletLaunch *launch) {
    if (index >= launches().size()) {
        g_printerr("pelo: no applet launch %u (%zu recorded)\n", index, launches().size());
        return FALSE;
    }
    const Launch &recorded = launches()[index];
    // These pointers point into the recorded entry, not into copies.
    launch->application = recorded.application ? recorded.application->c_str() : nullptr;
    launch->file = recorded.file.c_str();
    launch->data = recorded.data;
    launch->user_activated = recorded.user_activated;
    return TRUE;
}
