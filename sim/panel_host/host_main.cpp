// kesa-panel-host: kesa-panel's window for the simulated handset, on the display it is given
// ($DISPLAY, through X11), following the service on the bus at --address, at a phone's width.
//
// It prints one line whenever what the window shows changes:
//   window: Off | 88.1 MHz | name "Kavri" | text " "
//   window: page: Not Installed | The FM transmitter service is not installed.
// and one for each toast as it appears:
//   window: toast: Could not switch on: Headphones are connected
// It takes commands on standard input, one a line:
//   screenshot FILE   has the window read the service again, as a person looking at it gives
//                     it the focus, and saves a PNG of it once it is drawn; answers
//                     "screenshot: FILE", or "error: screenshot FILE failed: REASON". The
//                     messages in the picture are taken away after it: each is in one picture.
//   view              prints the window's line again
//   quit              closes the window and ends (so does the end of the input)
#include "panel_host.h"
#include "picture_toolkit.h"

#include <glib.h>

namespace {

bool parse_options(int &argc, char **&argv, panelhost::HostOptions &options) {
    gchar *address = nullptr;
    const GOptionEntry entries[] = {
        {"address", 0, 0, G_OPTION_ARG_STRING, &address,
         "Follow the service on the D-Bus bus at ADDRESS instead of the system bus", "ADDRESS"},
        {"width", 0, 0, G_OPTION_ARG_INT, &options.width,
         "The window's width in pixels (default 360, a phone's)", "PIXELS"},
        {"height", 0, 0, G_OPTION_ARG_INT, &options.height,
         "The window's height in pixels (default 600)", "PIXELS"},
        {},
    };
    GOptionContext *context = g_option_context_new("- the FM transmitter's window, watched");
    g_option_context_add_main_entries(context, entries, nullptr);
    kesa::ErrorSlot error;
    const bool parsed = g_option_context_parse(context, &argc, &argv, error.out());
    g_option_context_free(context);
    const kesa::StringOwner owned_address(address);
    if (!parsed) {
        g_printerr("kesa-panel-host: %s\n", kesa::error_text(error.get()).c_str());
        return false;
    }
    if (owned_address) {
        options.address = owned_address.get();
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    panelhost::HostOptions options;
    if (!parse_options(argc, argv, options)) {
        return 2;
    }
    panelview::set_picture_environment();
    panelhost::PanelHost host(options);
    return host.run(argv[0]);
}
