/*
 * Shows the service's presence in two places: a status page that replaces the controls, with a Try
 * Again button that calls retry_requested_, and a dimmed note above the controls. show() writes
 * the same text to both and returns whether the controls should be shown, which the window uses to
 * pick its page.
 */
#include "presence_view.h"

#include "markup_text.h"
#include "messages.h"

namespace kesapanel {

namespace {

const char *page_title(kesaclient::Presence presence) {
    switch (presence) {
    case kesaclient::Presence::connecting:
        return "Connecting";
    case kesaclient::Presence::not_installed:
        return "Not Installed";
    case kesaclient::Presence::unreachable:
        return "Unreachable";
    case kesaclient::Presence::stopped:
        return "Not Running";
    case kesaclient::Presence::running:
        break;
    }
    // Running gets an empty title: show() reports running as usable, so the page is not displayed
    // then.
    return "";
}

} // namespace

PresenceView::PresenceView(std::function<void()> retry)
    : page_(adw_status_page_new()), retry_(gtk_button_new_with_label("Try Again")),
      note_(gtk_label_new("")), retry_requested_(std::move(retry)) {
    gtk_widget_set_name(page_, "presence-page");
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(page_), "com.kavri.KESa.Panel-symbolic");
    gtk_widget_set_name(retry_, "presence-retry");
    gtk_widget_set_halign(retry_, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(retry_, "pill");
    adw_status_page_set_child(ADW_STATUS_PAGE(page_), retry_);
    g_signal_connect(retry_, "clicked", G_CALLBACK(on_retry), this);

    gtk_widget_set_name(note_, "presence-note");
    gtk_label_set_wrap(GTK_LABEL(note_), TRUE);
    gtk_label_set_xalign(GTK_LABEL(note_), 0);
    gtk_widget_add_css_class(note_, "dim-label");
    gtk_widget_set_visible(note_, FALSE);
}

bool PresenceView::show(kesaclient::Presence presence, const std::string &detail,
                        bool have_status) {
    const std::string text = kesaclient::presence_text(presence, detail);
    const bool usable = presence == kesaclient::Presence::running ||
                        (presence == kesaclient::Presence::stopped && have_status);
    gtk_label_set_text(GTK_LABEL(note_), text.c_str());
    gtk_widget_set_visible(note_, usable && !text.empty());
    adw_status_page_set_title(ADW_STATUS_PAGE(page_), page_title(presence));
    // Escaped because the status page reads its description as markup, while the note's set_text
    // does not.
    adw_status_page_set_description(ADW_STATUS_PAGE(page_), markup_escaped(text).c_str());
    // Try Again is hidden only while connecting.
    gtk_widget_set_visible(retry_, presence != kesaclient::Presence::connecting);
    return usable;
}

void PresenceView::on_retry(GtkButton *, PresenceView *self) {
    self->retry_requested_();
}

} // namespace kesapanel
