// Reading what kesa-panel's window shows, through its widgets found by name, as a person reading
// the screen would: the power row, the frequency, the station rows, the toast on show, and the
// page or note that tells where the service stands. Tests and the panel host both read it here.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace panelview {

// The widget named `name` in `root` (depth first, `root` included); null when there is none or
// `root` is null.
GtkWidget *find_named(GtkWidget *root, const char *name);
// Every widget named `name` in `root`, in tree order.
std::vector<GtkWidget *> find_all_named(GtkWidget *root, const char *name);

// The power row's subtitle: what the transmitter is doing, or why it cannot be switched on.
std::string power_subtitle(GtkWidget *window);
bool switch_active(GtkWidget *window);
// The text of the label, or of the entry row, named `name`; empty when there is none.
std::string label_text(GtkWidget *window, const char *name);
std::string entry_text(GtkWidget *window, const char *name);
// The text of the toast on show; empty when none is.
std::string toast_text(GtkWidget *window);
// Whether the visible page is the status page that stands for an absent service.
bool presence_page_shown(GtkWidget *window);

// What the window shows, in one line: with the controls,
//   Off | 88.1 MHz | name "Kavri" | text " "
// followed by " | note: ..." while the note about a stopped service is up; in place of the
// controls, "page: TITLE | DESCRIPTION". Toasts are not part of it: they come and go.
std::string describe_window(GtkWidget *window);

} // namespace panelview
