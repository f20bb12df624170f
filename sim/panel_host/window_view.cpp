/*
 * Reads the panel window's state from named widgets by searching the widget tree depth first.
 * find_all_named walks every widget, so find_named returns the first match in tree order. Each
 * reader returns an empty string, false or null when its widget is missing. describe_window
 * chooses between the status page line and the controls line by the stack's visible child name.
 */
#include "window_view.h"

#include <adwaita.h>

namespace panelview {

namespace {

// Visits a widget before its children and the children in sibling order, so matches come out in
// tree order.
void collect_named(GtkWidget *widget, const char *name, std::vector<GtkWidget *> &found) {
    if (g_strcmp0(gtk_widget_get_name(widget), name) == 0) {
        found.push_back(widget);
    }
    for (GtkWidget *child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collect_named(child, name, found);
    }
}

std::string text_or_empty(const char *text) {
    // Turns a null string from the toolkit into an empty one, since building a std::string from
    // null is undefined.
    return text == nullptr ? "" : text;
}

std::string controls_line(GtkWidget *window) {
    std::string line = power_subtitle(window) + " | " + label_text(window, "frequency-label") +
                       " | name \"" + entry_text(window, "rds-ps-entry") + "\" | text \"" +
                       entry_text(window, "rds-text-entry") + "\"";
    GtkWidget *note = find_named(window, "presence-note");
    // The note widget exists even while hidden; only a visible note adds its text to the line.
    if (note != nullptr && gtk_widget_get_visible(note)) {
        line += " | note: " + label_text(window, "presence-note");
    }
    return line;
}

std::string page_line(GtkWidget *window) {
    GtkWidget *page = find_named(window, "presence-page");
    if (page == nullptr) {
        return "page: (none)";
    }
    return "page: " + text_or_empty(adw_status_page_get_title(ADW_STATUS_PAGE(page))) + " | " +
           text_or_empty(adw_status_page_get_description(ADW_STATUS_PAGE(page)));
}

} // namespace

GtkWidget *find_named(GtkWidget *root, const char *name) {
    const std::vector<GtkWidget *> found = find_all_named(root, name);
    return found.empty() ? nullptr : found.front();
}

std::vector<GtkWidget *> find_all_named(GtkWidget *root, const char *name) {
    std::vector<GtkWidget *> found;
    if (root != nullptr) {
        collect_named(root, name, found);
    }
    return found;
}

std::string power_subtitle(GtkWidget *window) {
    GtkWidget *row = find_named(window, "power-row");
    return row == nullptr ? "" : text_or_empty(adw_action_row_get_subtitle(ADW_ACTION_ROW(row)));
}

bool switch_active(GtkWidget *window) {
    GtkWidget *power = find_named(window, "power-switch");
    return power != nullptr && gtk_switch_get_active(GTK_SWITCH(power));
}

std::string label_text(GtkWidget *window, const char *name) {
    GtkWidget *label = find_named(window, name);
    return label == nullptr ? "" : gtk_label_get_text(GTK_LABEL(label));
}

std::string entry_text(GtkWidget *window, const char *name) {
    GtkWidget *row = find_named(window, name);
    return row == nullptr ? "" : gtk_editable_get_text(GTK_EDITABLE(row));
}

std::string toast_text(GtkWidget *window) {
    // Several toast labels may be in the tree at once; the first drawable one in tree order counts
    // as the toast on show.
    for (GtkWidget *label : find_all_named(window, "toast-label")) {
        if (gtk_widget_is_drawable(label)) {
            return gtk_label_get_text(GTK_LABEL(label));
        }
    }
    return {};
}

bool presence_page_shown(GtkWidget *window) {
    GtkWidget *stack = find_named(window, "panel-stack");
    // g_strcmp0 accepts null, so a stack with no visible child counts as not showing the presence
    // page.
    return stack != nullptr &&
           g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(stack)), "presence") == 0;
}

std::string describe_window(GtkWidget *window) {
    return presence_page_shown(window) ? page_line(window) : controls_line(window);
}

} // namespace panelview
