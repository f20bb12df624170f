// What an item shows, in words: for the host program's output and its "tap" command.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace shell {

// The texts of the visible labels below `widget`, in the order of the widget tree.
std::vector<std::string> visible_texts(GtkWidget *widget);

// E.g. "FM transmitter | 107.9 MHz | status icon: on", or "hidden" for an item not shown.
std::string describe_item(GtkWidget *item, GtkWidget *status_image);

// The first button below `widget`, or NULL.
GtkWidget *find_button(GtkWidget *widget);

} // namespace shell
