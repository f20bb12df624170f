/*
 * Starts the window from its desktop file. The file is looked up by its id and launched with no
 * files and a fresh launch context. Either failure is reported in one line, and nothing is
 * returned to the caller.
 */
#include "window_launcher.h"

#include <gio/gdesktopappinfo.h>

#include <string>

#include "glib_owners.h"
#include "report.h"

namespace kesasession {

void open_window() {
    // A null app means no desktop file with that id was found.
    const kesa::ObjectOwner<GDesktopAppInfo> app(g_desktop_app_info_new(kWindowDesktopFile));
    if (!app) {
        report(std::string("cannot open the FM transmitter window: ") + kWindowDesktopFile +
               " is not installed");
        return;
    }
    const kesa::ObjectOwner<GAppLaunchContext> context(g_app_launch_context_new());
    kesa::ErrorSlot error;
    if (!g_app_info_launch(G_APP_INFO(app.get()), nullptr, context.get(), error.out())) {
        report("cannot open the FM transmitter window: " + kesa::error_text(error.get()));
    }
}

} // namespace kesasession
