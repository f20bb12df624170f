/*
 * Sets up the application. A --address option is read into a Launch during local option handling,
 * and activate then either builds the window with that address or presents the one that already
 * exists. launch lives on run_panel_application's stack, which outlasts g_application_run and
 * therefore both signal handlers.
 */
#include "panel_application.h"

#include <adwaita.h>

#include <optional>
#include <string>

#include "glib_owners.h"
#include "panel_window.h"

namespace kesapanel {

namespace {

struct Launch {
    std::optional<std::string> address;
};

gint on_local_options(GApplication *, GVariantDict *options, Launch *launch) {
    const gchar *address = nullptr;
    if (g_variant_dict_lookup(options, "address", "&s", &address)) {
        launch->address = address;
    }
    // Returning -1 lets GApplication go on to register and activate; a non-negative value would
    // end the program with that exit status.
    return -1; /* go on with the default handling */
}

void on_activate(GApplication *app, Launch *launch) {
    GtkWindow *window = gtk_application_get_active_window(GTK_APPLICATION(app));
    // A second activation reuses the existing window instead of building another.
    if (window == nullptr) {
        window = PanelWindow::create(GTK_APPLICATION(app), launch->address);
    }
    gtk_window_present(window);
}

} // namespace

int run_panel_application(int argc, char **argv) {
    Launch launch;
    const kesa::ObjectOwner<AdwApplication> app(
        adw_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS));
    const GOptionEntry options[] = {
        {"address", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_STRING, nullptr,
         "Follow the service on the D-Bus bus at ADDRESS instead of the system bus", "ADDRESS"},
        {}};
    g_application_add_main_option_entries(G_APPLICATION(app.get()), options);
    g_application_set_option_context_summary(G_APPLICATION(app.get()),
                                             "Switch the FM transmitter and set what it sends.");
    g_signal_connect(app.get(), "handle-local-options", G_CALLBACK(on_local_options), &launch);
    g_signal_connect(app.get(), "activate", G_CALLBACK(on_activate), &launch);
    return g_application_run(G_APPLICATION(app.get()), argc, argv);
}

} // namespace kesapanel
