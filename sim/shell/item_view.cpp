/*
 * Describes a status-menu item from its widget tree: the visible label texts in tree order, each
 * followed by " | ", then whether its status icon shows. It also finds the first button for
 * tapping.
 */
#include "item_view.h"

namespace shell {

namespace {

void collect_texts(GtkWidget *widget, std::vector<std::string> &texts) {
    // A hidden widget hides its whole subtree, so the walk stops there and none of its labels
    // count.
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_LABEL(widget))
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *child = children; child != nullptr; child = child->next)
        collect_texts(GTK_WIDGET(child->data), texts);
    g_list_free(children);
}

} // namespace

std::vector<std::string> visible_texts(GtkWidget *widget) {
    std::vector<std::string> texts;
    collect_texts(widget, texts);
    return texts;
}

std::string describe_item(GtkWidget *item, GtkWidget *status_image) {
    if (!gtk_widget_get_visible(item))
        return "hidden";
    std::string description;
    for (const std::string &text : visible_texts(item))
        description += text + " | ";
    // A null status image and a hidden one both read as off.
    const bool icon_shown = status_image != nullptr && gtk_widget_get_visible(status_image);
    return description + "status icon: " + (icon_shown ? "on" : "off");
}

GtkWidget *find_button(GtkWidget *widget) {
    if (GTK_IS_BUTTON(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget *found = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    // The search is depth first: a button inside an earlier child is found before one in a later
    // sibling, and the loop stops at the first.
    for (GList *child = children; child != nullptr && found == nullptr; child = child->next)
        found = find_button(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

} // namespace shell
